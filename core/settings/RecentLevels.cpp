/*
 * Keeps a short list of distinct level paths in memory and moves it to and from numbered keys of a
 * settings file. Read builds a list, Add and Remove change only memory, and nothing reaches the
 * file until Write is called.
 */
#include "settings/RecentLevels.h"

#include <algorithm>

#include "files/FileSystem.h"
#include "files/TextFile.h"
#include "settings/SettingsReader.h"

namespace tervale::settings {
namespace {

// Index 0 gives LEVEL1. The reader matches keys as prefixes, so a LEVEL10 would also answer for
// LEVEL1; a Capacity below 10 avoids that.
std::string Key(std::size_t index)
{
    return "LEVEL" + std::to_string(index + 1);
}

} // namespace

RecentLevels RecentLevels::Read(const std::filesystem::path& settingsFile)
{
    RecentLevels recent;
    // One read of the file for all the keys.
    files::TextFileRead read = files::ReadTextFile(files::ResolvePathNoCase(settingsFile));
    const SettingsReader reader(read.ok ? std::move(read.text) : std::string());
    for (std::size_t i = 0; i < Capacity; ++i) {
        std::string path = reader.Find(Section, Key(i), "");
        // Empty slots close up, and of equal paths the first, newest one stays.
        if (!path.empty() && std::find(recent.m_paths.begin(), recent.m_paths.end(), path) == recent.m_paths.end()) {
            recent.m_paths.push_back(std::move(path));
        }
    }
    return recent;
}

SettingsResult RecentLevels::Write(const std::filesystem::path& settingsFile) const
{
    return UpdateSettingsFile(settingsFile, [this](SettingsFile& file) {
        for (std::size_t i = 0; i < Capacity; ++i) {
            // Slots past the list's end are written empty, so that removed entries do not come
            // back at the next Read.
            if (std::string reason = file.Set(Section, Key(i), i < m_paths.size() ? m_paths[i] : ""); !reason.empty()) {
                return reason;
            }
        }
        return std::string();
    });
}

void RecentLevels::Add(const std::string& levelPath)
{
    // A settings value is one line: a path with a line break cannot be kept.
    if (levelPath.empty() || levelPath.find_first_of("\r\n") != std::string::npos) {
        return;
    }
    Remove(levelPath);
    m_paths.insert(m_paths.begin(), levelPath);
    if (m_paths.size() > Capacity) {
        m_paths.resize(Capacity);
    }
}

void RecentLevels::Remove(const std::string& levelPath)
{
    std::erase(m_paths, levelPath);
}

} // namespace tervale::settings
