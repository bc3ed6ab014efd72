#include "level/LevelFiles.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "level/DatFormat.h"
#include "level/HdrFormat.h"
#include "shell/NumberText.h"

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

const std::string AppTitle = "Tervale";

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

fs::path WithExtension(const fs::path& found, const std::string& extension)
{
    return found.parent_path() / (found.stem().string() + extension);
}

// Sets the progress text of the height read for each cell in file order, but
// only when the text changes.
void ReportHeightProgress(const std::string& path, shell::Host& host)
{
    std::string shown;
    for (int x = 1; x <= HeightMap::Size; ++x) {
        for (int y = 1; y <= HeightMap::Size; ++y) {
            const double percent = shell::RoundHalfEven((x * 128.0 + y) / 16384.0 * 100.0);
            if (static_cast<long long>(percent) % 10 != 0) {
                continue;
            }
            std::string text = "Loading " + path + " (" + std::to_string(static_cast<long long>(percent)) + " %)...";
            if (text != shown) {
                host.SetStatusText(text);
                shown = std::move(text);
            }
        }
    }
}

FileResult LoadFailure(const fs::path& file, const std::string& reason, shell::Host& host)
{
    FileResult result;
    result.error = "cannot read " + file.string() + ": " + reason;
    host.ShowMessage("Fout!", AppTitle, shell::MessageButtons::Ok);
    host.SetStatusText("Could not load " + file.string() + ": " + reason);
    return result;
}

FileResult SaveFailure(const std::string& error, shell::Host& host)
{
    FileResult result;
    result.error = error;
    host.ShowMessage("The level was not saved: " + error + ". The level files were left as they were.", AppTitle,
                     shell::MessageButtons::Ok);
    return result;
}

} // namespace

LevelFilePaths FindLevelFiles(const std::string& levelPath)
{
    LevelFilePaths paths{files::ResolvePathNoCase(levelPath + ".DAT"), files::ResolvePathNoCase(levelPath + ".HDR")};
    std::error_code error;
    const bool datExists = fs::exists(paths.Dat, error);
    const bool hdrExists = fs::exists(paths.Hdr, error);
    if (datExists && !hdrExists) {
        paths.Hdr = WithExtension(paths.Dat, ".HDR");
    } else if (hdrExists && !datExists) {
        paths.Dat = WithExtension(paths.Hdr, ".DAT");
    }
    return paths;
}

FileResult LoadLevel(const std::string& path, Level& level, mapview::ColourCache& cache, shell::Host& host,
                     LoadMode mode)
{
    host.SetStatusText("Loading " + path + "...");
    host.SetCaption(Upper(path) + " - Tervale");
    const LevelFilePaths files = FindLevelFiles(path);
    const files::OpenMode openMode =
        mode == LoadMode::Editor ? files::OpenMode::ReadWriteCreate : files::OpenMode::ReadOnly;

    const files::FileBytes dat = files::ReadFilePrefix(files.Dat, dat::FileSize, openMode);
    if (!dat.ok) {
        return LoadFailure(files.Dat, dat.error, host);
    }
    dat::ReadHeights(dat.bytes, level.Map);
    ReportHeightProgress(path, host);
    dat::ReadObjects(dat.bytes, level.Objects);

    const files::FileBytes hdr = files::ReadFilePrefix(files.Hdr, hdr::EndOffset, openMode);
    if (!hdr.ok) {
        return LoadFailure(files.Hdr, hdr.error, host);
    }
    hdr::ReadHeader(hdr.bytes, level.Header);
    level.CurrentLevelPath = path;

    cache.InvalidateAll();
    host.DoEvents();
    host.RedrawMap();
    host.SetStatusText(path + " loaded!");
    return FileResult{true, {}};
}

FileResult SaveLevel(const std::string& path, Level& level, shell::Host& host)
{
    const hdr::EncodedHeader header = hdr::EncodeHeader(level.Header, PlayerCount(level.Objects));
    if (header.problem) {
        const hdr::TextProblem& problem = *header.problem;
        return SaveFailure(problem.description + " (" + problem.control + ") is \"" + problem.text +
                               "\", which is not a number from 0 to 255",
                           host);
    }

    const LevelFilePaths files = FindLevelFiles(path);
    files::AtomicFile::RemoveStrayTemporaries(files.Dat);
    std::vector<std::uint8_t> buffer(dat::FileSize, 0);
    std::error_code error;
    if (fs::exists(files.Dat, error)) {
        const files::FileBytes old = files::ReadFilePrefix(files.Dat, dat::FileSize, files::OpenMode::ReadOnly);
        if (!old.ok) {
            return SaveFailure("cannot read " + files.Dat.string() + " (" + old.error + ")", host);
        }
        std::copy(old.bytes.begin(), old.bytes.end(), buffer.begin());
    }
    const std::span<std::uint8_t, dat::FileSize> file(buffer.data(), dat::FileSize);
    dat::WriteHeights(level.Map, file);
    dat::WriteObjects(level.Objects, file);

    // The new .DAT waits beside the old one until the .HDR is written, so a
    // failure at any step can leave both files as they were.
    files::AtomicFile newDat(files.Dat);
    if (std::string reason = newDat.Prepare(buffer); !reason.empty()) {
        return SaveFailure("cannot write " + files.Dat.string() + " (" + reason + ")", host);
    }
    files::InPlaceWrite hdrWrite;
    if (std::string reason = hdrWrite.Apply(files.Hdr, hdr::PlayerCountOffset, header.bytes); !reason.empty()) {
        return SaveFailure("cannot write " + files.Hdr.string() + " (" + reason + ")", host);
    }
    if (std::string reason = newDat.Commit(); !reason.empty()) {
        hdrWrite.Undo();
        return SaveFailure("cannot replace " + files.Dat.string() + " (" + reason + ")", host);
    }
    host.RedrawMap();
    return FileResult{true, {}};
}

} // namespace tervale::level
