/*
 * Turns JSON Lines into a flat map that tests query by path. json_fields hands the text to a
 * python3 script through a temporary file and splits the "PATH = VALUE" lines that come back. The
 * other public functions only read that map, and values stay JSON text in it, so a string keeps
 * its quotes until unquoted takes them off.
 */
#include "json_fields.h"

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace tabkit::test {

namespace {

// The JSON string's text: only the escapes the report writes, \" and \\.
std::string unquoted(const std::string& value)
{
    // A number, or an empty array shown as [], has no opening quote and gives the empty text.
    if (value.size() < 2 || value.front() != '"') {
        return "";
    }
    std::string text;
    for (std::size_t i = 1; i + 1 < value.size(); ++i) {
        // Skipping the backslash keeps the character behind it: "a\"b" gives a"b. The bound stops
        // the closing quote from being taken as an escaped one.
        if (value[i] == '\\' && i + 2 < value.size()) {
            ++i;
        }
        text.push_back(value[i]);
    }
    return text;
}

}  // namespace

JsonFields json_fields(const std::string& lines)
{
    const std::filesystem::path input =
        std::filesystem::temp_directory_path() / ("tabkit-json-" + std::to_string(::getpid()) + ".jsonl");
    // The unnamed stream closes at the end of this statement, so the text is all in the file
    // before python3 reads it.
    std::ofstream(input, std::ios::binary) << lines;
    const std::string command = "/usr/bin/python3 '" JSON_FIELDS_SCRIPT "' < '" + input.string() + "'";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string flat;
    char buffer[4096];
    for (std::size_t got; pipe != nullptr && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        flat.append(buffer, got);
    }
    const int status = pipe == nullptr ? -1 : ::pclose(pipe);
    std::filesystem::remove(input);
    JsonFields fields;
    if (status != 0) {
        ADD_FAILURE() << "python3's json does not take these lines (status " << status << "):\n" << lines;
        return fields;
    }
    for (std::size_t at = 0; at < flat.size();) {
        const std::size_t end = flat.find('\n', at);
        const std::string line = flat.substr(at, end - at);
        at = end == std::string::npos ? flat.size() : end + 1;
        // Only the first " = " splits the line, so a value may hold those characters too.
        const std::size_t equals = line.find(" = ");
        if (equals != std::string::npos) {
            fields[line.substr(0, equals)] = line.substr(equals + 3);
        }
    }
    return fields;
}

std::string fields_under(const JsonFields& fields, const std::string& prefix)
{
    std::string text;
    for (const auto& [path, value] : fields) {
        // The added dot keeps "0.warnings.1" from also matching "0.warnings.10".
        if (path == prefix || path.rfind(prefix + ".", 0) == 0) {
            text.append(path).append(" = ").append(value).push_back('\n');
        }
    }
    return text;
}

std::string json_text_of(const JsonFields& fields, const std::string& path)
{
    const auto found = fields.find(path);
    return found == fields.end() ? "" : unquoted(found->second);
}

std::vector<std::vector<std::string>> json_commands(const JsonFields& fields, const std::string& path)
{
    std::vector<std::vector<std::string>> commands;
    for (int k = 0;; ++k) {
        std::vector<std::string> words;
        for (int w = 0;; ++w) {
            const auto found = fields.find(path + "." + std::to_string(k) + "." + std::to_string(w));
            if (found == fields.end()) {
                break;
            }
            words.push_back(unquoted(found->second));
        }
        if (words.empty()) {
            // The first index without a word 0 ends the list, so the indexes must run from 0
            // without a gap.
            return commands;
        }
        commands.push_back(words);
    }
}

}  // namespace tabkit::test
