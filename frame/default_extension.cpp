/*
 * Works out which file a table argument means. The extension is added by looking at the text
 * alone, and the disk is consulted only if one was added: a file of exactly that name wins, then a
 * single file with the extension in another case. If neither is there, the built name is returned
 * unchanged.
 */
#include "default_extension.h"

#include "platform.h"

namespace tabkit {

namespace {

constexpr std::string_view DEFAULT_EXTENSION = ".DBF";

bool same_but_case(char a, char b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

}  // namespace

std::string apply_default_extension(std::string_view argument)
{
    std::string name(argument);
    const auto last_dot = name.rfind('.');
    const auto last_backslash = name.rfind('\\');
    // In "a.b\stale" the dot is at 1 and the backslash at 3, so the name still gets the extension.
    const bool no_extension =
        last_dot == std::string::npos ||
        (last_backslash != std::string::npos && last_dot < last_backslash);
    if (no_extension) {
        name += DEFAULT_EXTENSION;
    }
    return name;
}

std::string only_case_variant(const std::string& wanted, const std::vector<std::string>& names)
{
    // The subtraction is unsigned, so wanted must be at least four characters long; "stale.DBF"
    // gives a stem of 5.
    const std::size_t stem = wanted.size() - DEFAULT_EXTENSION.size();
    std::string found;
    int count = 0;
    for (const std::string& name : names) {
        // The stem must match byte for byte: "Stale.dbf" is no variant of "stale.DBF".
        if (name.size() != wanted.size() || name.compare(0, stem, wanted, 0, stem) != 0 || name == wanted) {
            continue;
        }
        bool variant = true;
        for (std::size_t i = stem; i < name.size(); ++i) {
            variant = variant && same_but_case(name[i], wanted[i]);
        }
        if (variant) {
            found = name;
            ++count;
        }
    }
    // With "stale.dbf" and "stale.Dbf" both there, count is 2 and neither is picked.
    return count == 1 ? found : std::string();
}

std::string table_file_name(std::string_view argument)
{
    std::string name = apply_default_extension(argument);
    if (name.size() == argument.size() || file_exists(name.c_str())) {
        return name;
    }
    // The folder as the host's file system splits the name; where it tells
    // cases apart, its separator is the slash.
    const auto slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const std::string prefix = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string variant = only_case_variant(name.substr(prefix.size()), names_in_case_sensitive_folder(folder));
    return variant.empty() ? name : prefix + variant;
}

}  // namespace tabkit
