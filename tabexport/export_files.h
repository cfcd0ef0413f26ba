// The files an export writes: each made under a name of its own beside it
// (NAME.part) and put in place only once whole and closed, so that a run
// that fails leaves no half file under the name asked for.
#pragma once

#include <cstdio>
#include <string>

namespace tabkit {

struct OutputFile {
    std::string name;  // as asked for; "-" for standard output
    std::string part;  // what is written until it is whole
    std::FILE* file = nullptr;
    bool replace = false;  // --force: a NAME that is there is replaced; else one that came meanwhile stays
};

inline bool to_standard_output(const OutputFile& out)
{
    return out.name == "-";
}

// Refuses a NAME that is there, unless `force` (and then one that is no
// plain file); empty where it may be written, else the "Unable to ..." text.
std::string refusal_of(const std::string& name, bool force);

// Creates NAME.part (or takes standard output); 0, or errno's value. With
// `force`, a NAME.part a run that was killed left behind is replaced.
int open_output(OutputFile& out, bool force);

// Closes it and gives it the name NAME; 0, or errno's value (EEXIST where a
// NAME came meanwhile and is not to be replaced), the part removed.
int finish_output(OutputFile& out);

// Closes and removes what was written.
void drop_output(OutputFile& out);

}  // namespace tabkit
