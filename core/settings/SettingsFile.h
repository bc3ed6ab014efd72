#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tervale::settings {

// The sectioned settings format of "tervale.cfg" and "objects.ini". A file is
// a sequence of sections, each a header line "[SECTION=" + name + "]", key
// lines key + "=" + value (the value may contain "=" and may be empty) and the
// closing line "[EOS]". Sections stay in the order they were first created and
// keys in the order they were first added.

// The name of a section header line "[SECTION=" + name + "]" (the name as it
// stands, case unchanged), or nothing for any other line.
std::optional<std::string_view> SectionHeaderName(std::string_view line);

// The line that closes a section.
inline constexpr std::string_view EndOfSection = "[EOS]";

struct SettingsResult {
    bool ok = false;
    std::string error; // names the file and the reason when not ok
};

// A settings file taken apart into its table of sections, as a write sees it.
// Lines before the first header (blank lines, comments, anything) are kept as
// they are, ahead of the first section; lines between an "[EOS]" and the next
// header belong to the section before them.
class SettingsFile {
public:
    struct Pair {
        std::string Key;
        std::string Value;
    };
    struct Section {
        std::string Name;
        std::vector<Pair> Pairs;
    };

    // Replaces the table with the sections of a file's text. Returns the reason
    // when the text cannot be taken apart (a line after the first header that is
    // no header, no "[EOS]" and has no "=", a header after the last "[EOS]", or
    // a line meant as a header that is not exactly one), naming the line, else
    // an empty text.
    std::string Parse(std::string_view text);

    // Sets key to value in every section named section (names and keys compared
    // exactly, every equal key changed). When the first such section lacks the
    // key, the pair is added to its end; when there is no such section, a new
    // one is added at the end of the file. A text with a line break, a key with
    // "=" and a key beginning with "[" cannot be stored (they would not read
    // back as themselves): the reason is returned and nothing changes.
    std::string Set(const std::string& section, const std::string& key, const std::string& value);

    // Makes pairs the whole content of the first section named section (one is
    // added at the end of the file when there is none); later sections of the
    // same name are emptied. Refused, with nothing changed, for a pair Set
    // would refuse.
    std::string ReplaceSection(const std::string& section, const std::vector<Pair>& pairs);

    // The file's text: every section with its pairs, lines ended by CR LF.
    std::string Text() const;

    const std::vector<Section>& Sections() const { return m_sections; }

private:
    Section& AddSection(const std::string& name);

    std::vector<std::string> m_preamble; // the lines before the first header
    std::vector<Section> m_sections;
    std::unordered_map<std::string, std::vector<std::size_t>> m_sectionsByName;
};

// Sets a key of a section in a settings file and rewrites the file. The section
// and the key are turned into upper case; the value is stored as given. A
// missing file is created. A file that cannot be taken apart is refused and left
// unchanged, and the new file replaces the old one only once it is complete.
[[nodiscard]] SettingsResult WriteSetting(const std::filesystem::path& file, const std::string& section,
                                          const std::string& key, const std::string& value);

// Reads a settings file (the name matched without regard to case, a missing file
// taken as empty), lets edit change its table and writes the result back whole
// in one replacement. An edit that returns a reason stops the write.
[[nodiscard]] SettingsResult UpdateSettingsFile(const std::filesystem::path& file,
                                                const std::function<std::string(SettingsFile&)>& edit);

} // namespace tervale::settings
