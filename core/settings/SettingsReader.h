#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tervale::settings {

// Looks keys up in the text of a settings file the way the editor has always
// read them. A line "[SECTION=" + name + "]" makes name the current section
// ("[EOS]" does not end it). A line of the current section that does not begin
// with "[" and begins with the key matches, and its value is what follows the
// first length(key) + 1 characters; the key is matched as a prefix, so a longer
// key that begins with it also matches. The last matching line wins, and an
// empty value gives the default. Names and keys are compared exactly.
//
// The text is indexed once, so reading many keys (the object catalogue reads
// four for each entry) does not scan the whole file for each of them.
class SettingsReader {
public:
    SettingsReader() = default;
    explicit SettingsReader(std::string text);
    // The index points into the text, so a reader stays where it was made.
    SettingsReader(const SettingsReader&) = delete;
    SettingsReader& operator=(const SettingsReader&) = delete;

    // Section and key as they are to be found, already in upper case.
    std::string Find(const std::string& section, const std::string& key, const std::string& defaultValue) const;

private:
    std::string m_text;
    // The lines that can hold a key, by the section they stand in, in file order.
    std::unordered_map<std::string, std::vector<std::string_view>> m_keyLines;
};

// The value of a key in a section of a settings file, or the default when the
// file cannot be read or holds no value for it. The section and the key are
// turned into upper case first; the file's names are compared as they stand.
// The file name is matched without regard to case.
std::string ReadSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& defaultValue);

} // namespace tervale::settings
