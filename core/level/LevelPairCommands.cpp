/*
 * Creates a new level pair, or saves the current level under another path, and reports refusals
 * both in a message box and in the returned result. CreateLevel checks the name, saves a level
 * built aside and only then puts it in place of the caller's. SaveLevelAs locks the target pair,
 * copies the current pair there and saves over the copy, so bytes that the save leaves alone come
 * from the current pair. In both, the current path moves only after SaveLevel reports success.
 */
#include "level/LevelPairCommands.h"

#include <cctype>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "level/DatFormat.h"
#include "level/PairLock.h"
#include "level/PairWrite.h"

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

const std::string AppTitle = "Tervale";
// A level header is a few hundred bytes; one far larger is no header to copy.
constexpr std::size_t MaxHeaderCopy = 1 << 20;

bool EndsWithNoCase(const std::string& text, const std::string& end)
{
    if (text.size() < end.size()) {
        return false;
    }
    for (std::size_t i = 0; i < end.size(); ++i) {
        // tolower takes only unsigned char values and EOF, so a plain char with a negative value
        // must be cast first.
        const auto a = static_cast<unsigned char>(text[text.size() - end.size() + i]);
        if (std::tolower(a) != std::tolower(static_cast<unsigned char>(end[i]))) {
            return false;
        }
    }
    return true;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    // A target not yet written cannot be equivalent to a file on disk, so the normalised paths are
    // compared as well.
    return fs::equivalent(a, b, error) || a.lexically_normal() == b.lexically_normal();
}

// The bytes of source for a copy, at most limit of them (a save writes the
// .DAT at its full length and drops any bytes past it); a longer header is
// refused. Nothing when source is missing.
std::string ReadForCopy(const fs::path& source, std::size_t limit, bool longerIsFine,
                        std::optional<std::vector<std::uint8_t>>& bytes)
{
    std::error_code error;
    if (!fs::exists(source, error)) {
        return {};
    }
    files::FileBytes read = files::ReadFilePrefix(source, limit, files::OpenMode::ReadOnly);
    if (!read.ok) {
        return "cannot read " + source.string() + " (" + read.error + ")";
    }
    // The size of the whole file shows whether the read stopped at the limit: a .DAT may be cut
    // there, a header may not, since its tail would be lost.
    if (read.fileSize > limit && !longerIsFine) {
        return "cannot copy " + source.string() + " (it is " + std::to_string(read.fileSize) +
               " bytes, more than a level file holds)";
    }
    bytes = std::move(read.bytes);
    return {};
}

FileResult Refused(const std::string& reason, shell::Host& host)
{
    host.ShowMessage(reason, AppTitle, shell::MessageButtons::Ok);
    return FileResult{false, reason, {}};
}

} // namespace

std::string WithoutLevelExtension(std::string path)
{
    if (EndsWithNoCase(path, ".dat") || EndsWithNoCase(path, ".hdr")) {
        // Both endings are 4 characters long, and one is dropped per call: "a.dat.hdr" becomes
        // "a.dat".
        path.resize(path.size() - 4);
    }
    return path;
}

bool LevelExists(const std::string& levelPath)
{
    const LevelFilePaths paths = FindLevelFiles(levelPath);
    std::error_code error;
    return fs::exists(paths.Dat, error) || fs::exists(paths.Hdr, error);
}

std::string NewLevelNameProblem(const std::string& levelsFolder, const std::string& name)
{
    if (name.empty()) {
        return "A new level needs a name.";
    }
    // The explicit length 2 puts the NUL in the search set; without it the string would end there
    // and hold only "/".
    if (name == "." || name == ".." || name.find_first_of(std::string("/\0", 2)) != std::string::npos) {
        return "\"" + name + "\" cannot be a level's name: a name holds no \"/\" and is not \".\" or \"..\".";
    }
    std::error_code error;
    if (!fs::is_directory(levelsFolder, error)) {
        return "The levels folder " + levelsFolder + " does not exist.";
    }
    if (LevelExists((fs::path(levelsFolder) / name).string())) {
        return "A level named " + name + " already exists in " + levelsFolder + ".";
    }
    return {};
}

FileResult CreateLevel(const std::string& levelsFolder, const std::string& name, Level& level,
                       mapview::ColourCache& cache, shell::Host& host)
{
    // The ending goes before the check, so "Hill.dat" is tested and saved as "Hill", and a bare
    // ".dat" is refused as an empty name.
    const std::string levelName = WithoutLevelExtension(name);
    if (std::string problem = NewLevelNameProblem(levelsFolder, levelName); !problem.empty()) {
        return Refused(problem, host);
    }
    const std::string path = (fs::path(levelsFolder) / levelName).string();
    // Built apart from the caller's level, which a failed save therefore leaves untouched.
    Level fresh;
    fresh.Map.Fill(0);
    fresh.CurrentLevelPath = path;
    FileResult saved = SaveLevel(path, fresh, host);
    if (!saved.ok) {
        return saved;
    }
    level = std::move(fresh);
    host.SetCaption(LevelCaption(path));
    // The cache was filled for the level just replaced, so it is invalidated before the map is
    // drawn again.
    cache.InvalidateAll();
    host.RedrawMap();
    host.SetStatusText("Created the new level " + path);
    return saved;
}

FileResult SaveLevelAs(const std::string& newPath, Level& level, shell::Host& host)
{
    const std::string path = WithoutLevelExtension(newPath);
    const LevelFilePaths from = FindLevelFiles(level.CurrentLevelPath);
    const LevelFilePaths to = FindLevelFiles(path);
    // The new pair is written as one, under its lock, so it is never half
    // the current pair and half the level it replaces.
    const PairLock lock(to.Dat, PairLock::Mode::Exclusive);
    if (!lock.Held()) {
        return Refused("The level was not saved as " + path + ": " + lock.Problem() + ".", host);
    }
    // Saving to the level's own path needs no copy, as the bytes to keep are already there.
    if (!SameFile(from.Dat, to.Dat)) {
        PairChange copy;
        std::string reason = ReadForCopy(from.Dat, dat::FileSize, true, copy.dat);
        if (reason.empty()) {
            reason = ReadForCopy(from.Hdr, MaxHeaderCopy, false, copy.hdrWhole);
        }
        // Both files are read before anything is written, so a header that cannot be read leaves
        // the target pair as it was.
        if (reason.empty()) {
            reason = WritePair(to, copy);
        }
        if (!reason.empty()) {
            return Refused("The level was not saved as " + path + ": " + reason + ".", host);
        }
    }
    FileResult saved = SaveLevel(path, level, host);
    if (saved.ok) {
        level.CurrentLevelPath = path;
        level.ReadOnly = false; // the save wrote the pair, so the user may write it
        host.SetCaption(LevelCaption(path));
    }
    return saved;
}

} // namespace tervale::level
