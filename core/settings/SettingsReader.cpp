/*
 * Splits a settings text once into key lines grouped by section, then answers lookups from that
 * index. ReadSetting does both for a single value, building a reader that lasts for one call.
 */
#include "settings/SettingsReader.h"

#include <algorithm>

#include "files/FileSystem.h"
#include "files/TextFile.h"
#include "settings/SettingsFile.h"

namespace tervale::settings {

SettingsReader::SettingsReader(std::string text) : m_text(std::move(text))
{
    std::string current;
    // Splits the member, not the moved-from parameter, because the stored views must point into
    // text that lives as long as the index.
    for (const std::string_view line : files::SplitLines(m_text)) {
        if (const auto name = SectionHeaderName(line)) {
            current = *name;
        }
        if (!line.starts_with('[')) {
            // Lines before the first header go under the empty name; sections of the same name
            // share one list.
            m_keyLines[current].push_back(line);
        }
    }
}

std::string SettingsReader::Find(const std::string& section, const std::string& key,
                                 const std::string& defaultValue) const
{
    const auto found = m_keyLines.find(section);
    if (found == m_keyLines.end()) {
        return defaultValue;
    }
    const std::vector<std::string_view>& lines = found->second;
    const auto last =
        std::find_if(lines.rbegin(), lines.rend(), [&key](std::string_view line) { return line.starts_with(key); });
    if (last == lines.rend()) {
        return defaultValue;
    }
    // For key "AB", "AB=x" gives "x"; the min keeps a bare "AB" from making substr throw, and it
    // yields the default.
    const std::string_view value = last->substr(std::min(last->size(), key.size() + 1));
    return value.empty() ? defaultValue : std::string(value);
}

std::string ReadSetting(const std::filesystem::path& file, const std::string& section, const std::string& key,
                        const std::string& defaultValue)
{
    files::TextFileRead read = files::ReadTextFile(files::ResolvePathNoCase(file));
    if (!read.ok) {
        return defaultValue;
    }
    return SettingsReader(std::move(read.text)).Find(files::UpperCase(section), files::UpperCase(key), defaultValue);
}

} // namespace tervale::settings
