#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "level/Level.h"
#include "mapview/ColourCache.h"
#include "shell/Host.h"

namespace tervale::level {

// The two files of a level path (given without extension): path + ".DAT" and
// path + ".HDR", each matched to an existing file without regard to case. When
// only one of the two exists, the other is named after it, so the editor never
// makes a second pair that differs only in case.
struct LevelFilePaths {
    std::filesystem::path Dat;
    std::filesystem::path Hdr;
};
LevelFilePaths FindLevelFiles(const std::string& levelPath);

// What the caption of a level opened for viewing ends with.
inline constexpr char ReadOnlyCaptionMark[] = " (read-only)";

// The window caption for a level: its path in upper case, then the program's
// name, then ReadOnlyCaptionMark for a level opened for viewing.
std::string LevelCaption(const std::string& path, bool readOnly = false);

enum class LoadMode {
    Editor,   // opens both files for reading and writing; a missing one reads as empty and is made by the first save.
              // A level with a read-only file (files::IsReadOnly) is opened for reading only, for viewing, and
              // marked Level::ReadOnly.
    ReadOnly, // opens them for reading only; a missing file is a failure
};

struct FileResult {
    bool ok = false;
    std::string error;                // the file and the reason when not ok
    std::vector<std::string> notices; // what the user should know of a load that worked
};

// Reads a level pair into the level, with progress in the status bar and the
// path in the caption, then marks every map cell for repainting, lets pending
// events run and redraws. A file that cannot be opened or read shows "Fout!"
// and ends the load where it stands. A save that a kill interrupted is first
// finished or rolled back, and a .DAT of the wrong length is reported; both
// come back as notices and are shown in the status bar.
FileResult LoadLevel(const std::string& path, Level& level, mapview::ColourCache& cache, shell::Host& host,
                     LoadMode mode = LoadMode::Editor);

// Writes the level back to its pair: the .DAT anew with every byte the editor
// does not model carried over from the old file, and the eight owned bytes of
// the .HDR in place. Nothing is written when a level variable text cannot be
// converted, and a failure at any point leaves the old pair as it was; both are
// reported in a message naming the cause. When saved, says "Saved PATH" in the
// status bar and redraws the map.
FileResult SaveLevel(const std::string& path, Level& level, shell::Host& host);

} // namespace tervale::level
