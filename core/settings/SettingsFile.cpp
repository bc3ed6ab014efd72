#include "settings/SettingsFile.h"

#include <cstdint>
#include <span>

#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "files/TextFile.h"

namespace tervale::settings {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view HeaderStart = "[SECTION=";
constexpr std::string_view HeaderEnd = "]";

constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";

// A line meant as a section header that fails the exact test, such as one
// behind a byte-order mark or with blanks after its "]": the reader would not
// take it as a header, so a rewrite could only drop or move its section.
bool IsNearHeader(std::string_view line)
{
    if (SectionHeaderName(line)) {
        return false;
    }
    if (line.starts_with(ByteOrderMark)) {
        line.remove_prefix(ByteOrderMark.size());
    }
    const std::size_t first = line.find_first_not_of(" \t");
    const std::size_t last = line.find_last_not_of(" \t");
    if (first == std::string_view::npos) {
        return false;
    }
    return SectionHeaderName(line.substr(first, last - first + 1)).has_value();
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// The first reason, in line order, why a write cannot take the lines apart: a
// line inside the sections that is no header, no "[EOS]" and no key line, or a
// header after the last "[EOS]" (the table is sized by the headers counted up
// to there). Lines before the first header belong to no section, so blank
// lines and comments there are kept as they are and block nothing.
std::string FindUnparseableLine(const std::vector<std::string_view>& lines)
{
    std::size_t lastEnd = lines.size();
    for (std::size_t i = lines.size(); i-- > 0;) {
        if (lines[i] == EndOfSection) {
            lastEnd = i;
            break;
        }
    }
    bool inSections = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string number = std::to_string(i + 1);
        if (IsNearHeader(lines[i])) {
            return "line " + number + " looks like a section header but is not exactly \"[SECTION=name]\"";
        }
        if (SectionHeaderName(lines[i])) {
            inSections = true;
            if (lastEnd == lines.size() || i > lastEnd) {
                return "the section header on line " + number + " is not followed by \"[EOS]\"";
            }
        } else if (inSections && lines[i] != EndOfSection && lines[i].find('=') == std::string_view::npos) {
            return "line " + number + " is neither a section header, \"[EOS]\" nor a key line with \"=\"";
        }
    }
    return {};
}

// Why a pair cannot be stored as it is, or nothing.
std::string CannotStore(const std::string& section, const std::string& key, const std::string& value)
{
    if (HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value)) {
        return "a section name, key or value cannot hold a line break";
    }
    // Such a key would be read back as another key, or its line as a header.
    if (key.find('=') != std::string::npos) {
        return "a key cannot hold \"=\"";
    }
    if (key.starts_with('[')) {
        return "a key cannot begin with \"[\"";
    }
    return {};
}

} // namespace

std::optional<std::string_view> SectionHeaderName(std::string_view line)
{
    if (!line.starts_with(HeaderStart) || !line.ends_with(HeaderEnd)) {
        return std::nullopt;
    }
    return line.substr(HeaderStart.size(), line.size() - HeaderStart.size() - HeaderEnd.size());
}

std::string SettingsFile::Parse(std::string_view text)
{
    m_sections.clear();
    m_sectionsByName.clear();
    m_preamble.clear();
    const std::vector<std::string_view> lines = files::SplitLines(text);
    if (std::string reason = FindUnparseableLine(lines); !reason.empty()) {
        return reason;
    }
    std::optional<std::size_t> current; // none before the first header
    for (const std::string_view line : lines) {
        if (const auto name = SectionHeaderName(line)) {
            AddSection(std::string(*name));
            current = m_sections.size() - 1;
        } else if (!current) {
            m_preamble.emplace_back(line);
        } else if (line != EndOfSection) {
            const std::size_t equals = line.find('=');
            m_sections[*current].Pairs.push_back(
                {std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
        }
    }
    return {};
}

std::string SettingsFile::Set(const std::string& section, const std::string& key, const std::string& value)
{
    if (std::string reason = CannotStore(section, key, value); !reason.empty()) {
        return reason;
    }
    bool set = false;
    if (const auto found = m_sectionsByName.find(section); found != m_sectionsByName.end()) {
        for (const std::size_t index : found->second) {
            std::vector<Pair>& pairs = m_sections[index].Pairs;
            for (Pair& pair : pairs) {
                if (pair.Key == key) {
                    pair.Value = value;
                    set = true;
                }
            }
            if (!set) {
                pairs.push_back({key, value});
                set = true;
            }
        }
    }
    if (!set) {
        AddSection(section).Pairs.push_back({key, value});
    }
    return {};
}

std::string SettingsFile::Text() const
{
    std::string text;
    for (const std::string& line : m_preamble) {
        text.append(line).append("\r\n");
    }
    for (const Section& section : m_sections) {
        text.append(HeaderStart).append(section.Name).append(HeaderEnd).append("\r\n");
        for (const Pair& pair : section.Pairs) {
            text.append(pair.Key).append("=").append(pair.Value).append("\r\n");
        }
        text.append(EndOfSection).append("\r\n");
    }
    return text;
}

std::string SettingsFile::ReplaceSection(const std::string& section, const std::vector<Pair>& pairs)
{
    for (const Pair& pair : pairs) {
        if (std::string reason = CannotStore(section, pair.Key, pair.Value); !reason.empty()) {
            return reason;
        }
    }
    const auto found = m_sectionsByName.find(section);
    if (found == m_sectionsByName.end()) {
        AddSection(section).Pairs = pairs;
        return {};
    }
    for (const std::size_t index : found->second) {
        m_sections[index].Pairs.clear();
    }
    m_sections[found->second.front()].Pairs = pairs;
    return {};
}

SettingsFile::Section& SettingsFile::AddSection(const std::string& name)
{
    m_sectionsByName[name].push_back(m_sections.size());
    m_sections.push_back({name, {}});
    return m_sections.back();
}

SettingsResult WriteSetting(const fs::path& file, const std::string& section, const std::string& key,
                            const std::string& value)
{
    const std::string upperSection = files::UpperCase(section);
    const std::string upperKey = files::UpperCase(key);
    return UpdateSettingsFile(file, [&](SettingsFile& table) { return table.Set(upperSection, upperKey, value); });
}

SettingsResult UpdateSettingsFile(const fs::path& file, const std::function<std::string(SettingsFile&)>& edit)
{
    const fs::path path = files::ResolvePathNoCase(file);
    const files::TextFileRead old = files::ReadTextFile(path);
    if (!old.ok && !old.missing) {
        return {false, "cannot read " + path.string() + ": " + old.error};
    }
    SettingsFile table;
    if (const std::string reason = table.Parse(old.text); !reason.empty()) {
        return {false, "cannot change " + path.string() + ": " + reason + "; the file was left as it was"};
    }
    if (const std::string reason = edit(table); !reason.empty()) {
        return {false, "cannot change " + path.string() + ": " + reason};
    }
    const std::string text = table.Text();
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    files::AtomicFile::RemoveStrayTemporaries(path);
    files::AtomicFile replacement(path);
    std::string reason = replacement.Prepare(bytes);
    if (reason.empty()) {
        reason = replacement.Commit();
    }
    if (!reason.empty()) {
        return {false, "cannot write " + path.string() + ": " + reason};
    }
    return {true, {}};
}

} // namespace tervale::settings
