#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"

namespace tervale::settings {

// The levels opened last, newest first, as the File menu lists them. They are
// kept in the settings file's section "RECENT" as LEVEL1 … LEVEL8, each a
// level's path without extension; an unused key holds an empty value.
class RecentLevels {
public:
    static constexpr std::size_t Capacity = 8;
    static constexpr char Section[] = "RECENT";

    // Reads the list from a settings file; a missing file gives an empty list.
    static RecentLevels Read(const std::filesystem::path& settingsFile);
    // Writes the whole list back in one replacement of the file.
    [[nodiscard]] SettingsResult Write(const std::filesystem::path& settingsFile) const;

    // Puts a level first, dropping an older entry for it and the oldest past Capacity.
    void Add(const std::string& levelPath);
    void Remove(const std::string& levelPath);

    const std::vector<std::string>& Paths() const { return m_paths; }

private:
    std::vector<std::string> m_paths;
};

} // namespace tervale::settings
