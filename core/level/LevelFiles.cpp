#include "level/LevelFiles.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <vector>

#include "files/FileKind.h"
#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "level/DatFormat.h"
#include "level/HdrFormat.h"
#include "level/PairLock.h"
#include "level/PairWrite.h"
#include "level/SaveJournal.h"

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

// Sets the progress text of the height read as the cells, read in file
// order, pass each tenth. Cell (x, y) is at (128x + y) / 16384 of the way,
// shown as a whole percentage; those run through every whole number from 1
// to 101, so the texts are those of 10 % to 100 %, each once.
void ReportHeightProgress(const std::string& path, shell::Host& host)
{
    for (int percent = 10; percent <= 100; percent += 10) {
        host.SetStatusText("Loading " + path + " (" + std::to_string(percent) + " %)...");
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

// A .DAT of another length still loads, but the user is told what became of
// the bytes that are missing or left over.
std::string DatLengthNotice(const fs::path& dat, std::uint64_t size)
{
    if (size == dat::FileSize) {
        return {};
    }
    const std::string length = std::to_string(size) + (size == 1 ? " byte" : " bytes");
    const std::string what =
        size < dat::FileSize ? "the rest reads as 0" : "the bytes past them are not read, and the next save drops them";
    return dat.filename().string() + " is " + length + "; a level holds " + std::to_string(dat::FileSize) + ": " + what;
}

// Settles what a killed save left beside the pair before the pair is used.
void SettleInterruptedSave(const LevelFilePaths& paths, std::vector<std::string>& notices)
{
    if (std::string outcome = RecoverInterruptedSave(paths.Dat, paths.Hdr); !outcome.empty()) {
        notices.push_back(std::move(outcome));
    }
}

// Holds the pair's lock shared for a load, once no save of another process is
// running or half done: a killed save is settled first (which needs the lock
// exclusively for a moment), and a running one is waited for.
bool LockForReading(const LevelFilePaths& files, std::optional<PairLock>& lock, std::vector<std::string>& notices,
                    std::string& problem)
{
    for (int attempt = 0;; ++attempt) {
        const std::size_t known = notices.size();
        SettleInterruptedSave(files, notices);
        lock.reset();
        lock.emplace(files.Dat, PairLock::Mode::Shared);
        if (!lock->Held()) {
            problem = lock->Problem();
            return false;
        }
        // A journal found now was left by a writer killed while this load
        // waited: settle that one too. One the settling just reported (left
        // alone, or damaged) stays as it is.
        std::error_code error;
        if (attempt == 2 || notices.size() > known || !fs::exists(fs::symlink_status(JournalPath(files.Dat), error))) {
            return true;
        }
    }
}

} // namespace

std::string LevelCaption(const std::string& path, bool readOnly)
{
    return Upper(path) + " - Tervale" + (readOnly ? ReadOnlyCaptionMark : "");
}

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
    const LevelFilePaths files = FindLevelFiles(path);
    // A level the user may not write opens for viewing, read as it is.
    const bool readOnly = mode == LoadMode::Editor && (files::IsReadOnly(files.Dat) || files::IsReadOnly(files.Hdr));
    host.SetCaption(LevelCaption(path, readOnly));
    const files::OpenMode openMode = mode == LoadMode::ReadOnly ? files::OpenMode::ReadOnly
                                     : readOnly                 ? files::OpenMode::ReadOnlyOrEmpty
                                                                : files::OpenMode::ReadWriteOrEmpty;
    std::vector<std::string> notices;
    std::string lockProblem;
    std::optional<PairLock> lock;
    if (!LockForReading(files, lock, notices, lockProblem)) {
        return LoadFailure(files.Dat, lockProblem, host);
    }

    const files::FileBytes dat = files::ReadFilePrefix(files.Dat, dat::FileSize, openMode);
    if (!dat.ok) {
        return LoadFailure(files.Dat, dat.error, host);
    }
    if (dat.missing) {
        notices.push_back(files.Dat.filename().string() + " does not exist yet: the level starts empty, and the "
                                                          "first save makes the file");
    } else if (std::string notice = DatLengthNotice(files.Dat, dat.fileSize); !notice.empty()) {
        notices.push_back(std::move(notice));
    }
    dat::ReadHeights(dat.bytes, level.Map);
    ReportHeightProgress(path, host);
    dat::ReadObjects(dat.bytes, level.Objects);

    const files::FileBytes hdr = files::ReadFilePrefix(files.Hdr, hdr::EndOffset, openMode);
    if (!hdr.ok) {
        return LoadFailure(files.Hdr, hdr.error, host);
    }
    if (hdr.missing) {
        notices.push_back(files.Hdr.filename().string() + " does not exist yet: the first save makes it");
    }
    hdr::ReadHeader(hdr.bytes, level.Header);
    level.CurrentLevelPath = path;
    level.ReadOnly = readOnly;
    lock.reset(); // both files are read

    cache.InvalidateAll();
    host.DoEvents();
    host.RedrawMap();
    host.SetStatusText(path + " loaded!");
    for (const std::string& notice : notices) {
        host.SetStatusText(notice);
    }
    return FileResult{true, {}, std::move(notices)};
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
    const PairLock lock(files.Dat, PairLock::Mode::Exclusive);
    if (!lock.Held()) {
        return SaveFailure(lock.Problem(), host);
    }
    std::vector<std::string> notices;
    SettleInterruptedSave(files, notices);
    std::vector<std::uint8_t> buffer(dat::FileSize, 0);
    std::error_code error;
    if (fs::exists(files.Dat, error)) {
        if (std::string refusal = files::WriteRefusal(files.Dat); !refusal.empty()) {
            return SaveFailure("cannot write " + files.Dat.string() + " (" + refusal + ")", host);
        }
        const files::FileBytes old = files::ReadFilePrefix(files.Dat, dat::FileSize, files::OpenMode::ReadOnly);
        if (!old.ok) {
            return SaveFailure("cannot read " + files.Dat.string() + " (" + old.error + ")", host);
        }
        std::copy(old.bytes.begin(), old.bytes.end(), buffer.begin());
    }
    const std::span<std::uint8_t, dat::FileSize> file(buffer.data(), dat::FileSize);
    dat::WriteHeights(level.Map, file);
    dat::WriteObjects(level.Objects, file);

    PairChange change;
    change.dat = std::move(buffer);
    change.hdrOwnedBytes = header.bytes;
    if (std::string reason = WritePair(files, change); !reason.empty()) {
        return SaveFailure(reason, host);
    }
    host.SetStatusText("Saved " + path);
    for (const std::string& notice : notices) {
        host.SetStatusText(notice);
    }
    host.RedrawMap();
    return FileResult{true, {}, std::move(notices)};
}

} // namespace tervale::level
