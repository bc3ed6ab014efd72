#include "level/SaveJournal.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileSystem.h"
#include "files/OwnFile.h"
#include "files/SafeWrite.h"
#include "level/DatFormat.h"
#include "level/PairLock.h"

#include <xxhash.h>

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view Magic = "TERVALE SAVE JOURNAL 3\n";
// The second version is the third's layout with the old fingerprint.
constexpr std::string_view MagicVersion2 = "TERVALE SAVE JOURNAL 2\n";
// Journals of the first version named the new .DAT's temporary by path alone.
constexpr std::string_view MagicVersion1 = "TERVALE SAVE JOURNAL 1\n";
// The whole old .HDR of a restore rides in the journal; a backup holds at most this much.
constexpr std::size_t MaxHeaderSize = 16 * 1024 * 1024;
constexpr std::size_t MaxJournalSize = MaxHeaderSize + 64 * 1024;

void PutNumber(std::vector<std::uint8_t>& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

void PutBytes(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> bytes)
{
    PutNumber(out, bytes.size());
    out.insert(out.end(), bytes.begin(), bytes.end());
}

void PutText(std::vector<std::uint8_t>& out, const std::string& text)
{
    PutBytes(out, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void PutWaiting(std::vector<std::uint8_t>& out, const WaitingFile& file)
{
    PutText(out, file.name);
    for (const std::uint64_t value : {file.device, file.inode, file.size, file.hash}) {
        PutNumber(out, value);
    }
}

// Reads the journal's fields back in the order they were put.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool Number(std::uint64_t& value)
    {
        if (m_bytes.size() < 8) {
            return false;
        }
        value = 0;
        for (int i = 0; i < 8; ++i) {
            value |= static_cast<std::uint64_t>(m_bytes[static_cast<std::size_t>(i)]) << (8 * i);
        }
        m_bytes = m_bytes.subspan(8);
        return true;
    }
    bool Bytes(std::vector<std::uint8_t>& bytes, std::uint64_t maxSize)
    {
        std::uint64_t size = 0;
        if (!Number(size) || size > maxSize || size > m_bytes.size()) {
            return false;
        }
        bytes.assign(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(size));
        m_bytes = m_bytes.subspan(static_cast<std::size_t>(size));
        return true;
    }
    bool Text(std::string& text)
    {
        std::vector<std::uint8_t> bytes;
        if (!Bytes(bytes, 4096)) {
            return false;
        }
        text.assign(bytes.begin(), bytes.end());
        return true;
    }
    bool Waiting(WaitingFile& file)
    {
        return Text(file.name) && Number(file.device) && Number(file.inode) && Number(file.size) && Number(file.hash);
    }
    bool AtEnd() const { return m_bytes.empty(); }

private:
    std::span<const std::uint8_t> m_bytes;
};

std::vector<std::uint8_t> EncodeJournal(const SaveJournal& journal)
{
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    PutNumber(out, journal.headerWrite == SaveJournal::HeaderWrite::Whole ? 1 : 0);
    PutNumber(out, journal.hdrExisted ? 1 : 0);
    PutNumber(out, journal.oldHdrSize);
    PutBytes(out, journal.oldHdrBytes);
    PutBytes(out, journal.newHdrBytes);
    PutWaiting(out, journal.newHdr);
    PutWaiting(out, journal.newDat);
    PutNumber(out, HashBytes(out));
    return out;
}

bool StartsWith(std::span<const std::uint8_t> bytes, std::string_view text)
{
    return bytes.size() >= text.size() && std::memcmp(bytes.data(), text.data(), text.size()) == 0;
}

// A journal of the first version: its temporary carries no inode to check, so
// it is never renamed in; such a save is finished only when its .DAT already
// stands in place.
bool DecodeVersion1(Reader& reader, SaveJournal& journal)
{
    std::uint64_t existed = 0;
    std::vector<std::uint8_t> newBytes;
    std::string temporary;
    if (!reader.Number(existed) || !reader.Number(journal.oldHdrSize) ||
        !reader.Bytes(journal.oldHdrBytes, hdr::OwnedSize) || !reader.Bytes(newBytes, hdr::OwnedSize) ||
        newBytes.size() != hdr::OwnedSize || !reader.Text(temporary) || !reader.Number(journal.newDat.size) ||
        !reader.Number(journal.newDat.hash) || !reader.AtEnd()) {
        return false;
    }
    journal.hdrExisted = existed != 0;
    std::copy(newBytes.begin(), newBytes.end(), journal.newHdrBytes.begin());
    journal.newDat.name = std::filesystem::path(temporary).filename().string();
    return true;
}

std::optional<SaveJournal> DecodeJournal(std::span<const std::uint8_t> bytes)
{
    SaveJournal journal;
    journal.version = StartsWith(bytes, Magic) ? 3 : StartsWith(bytes, MagicVersion2) ? 2 : 1;
    const bool version1 = journal.version == 1;
    if (bytes.size() < Magic.size() + 8 || (version1 && !StartsWith(bytes, MagicVersion1))) {
        return std::nullopt;
    }
    const auto body = bytes.first(bytes.size() - 8);
    Reader check(bytes.last(8));
    std::uint64_t hash = 0;
    if (!check.Number(hash) || hash != journal.Hash(body)) {
        return std::nullopt;
    }
    Reader reader(body.subspan(Magic.size()));
    if (version1) {
        return DecodeVersion1(reader, journal) ? std::optional(journal) : std::nullopt;
    }
    std::uint64_t whole = 0;
    std::uint64_t existed = 0;
    std::vector<std::uint8_t> newBytes;
    if (!reader.Number(whole) || whole > 1 || !reader.Number(existed) || !reader.Number(journal.oldHdrSize) ||
        !reader.Bytes(journal.oldHdrBytes, MaxHeaderSize) || !reader.Bytes(newBytes, hdr::OwnedSize) ||
        newBytes.size() != hdr::OwnedSize || !reader.Waiting(journal.newHdr) || !reader.Waiting(journal.newDat) ||
        !reader.AtEnd()) {
        return std::nullopt;
    }
    journal.headerWrite = whole == 1 ? SaveJournal::HeaderWrite::Whole : SaveJournal::HeaderWrite::OwnedBytes;
    journal.hdrExisted = existed != 0;
    std::copy(newBytes.begin(), newBytes.end(), journal.newHdrBytes.begin());
    return journal;
}

// Whether a file holds the bytes of the given size and fingerprint (the journal's kind).
bool FileHasBytes(const fs::path& path, std::uint64_t size, std::uint64_t hash, const SaveJournal& journal)
{
    const files::FileBytes file =
        files::ReadFilePrefix(path, static_cast<std::size_t>(size) + 1, files::OpenMode::ReadOnly);
    return file.ok && file.bytes.size() == size && journal.Hash(file.bytes) == hash;
}

void SyncFolderOf(const fs::path& file)
{
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The new file a save left waiting beside target, when it is exactly the one
// that save made and still holds what the journal says; else an empty path.
fs::path CheckedTemporary(const fs::path& target, const WaitingFile& waiting, const fs::path& dat,
                          const SaveJournal& journal)
{
    if (waiting.name.empty() || (waiting.device == 0 && waiting.inode == 0) ||
        !files::AtomicFile::IsTemporaryOf(target, waiting.name)) {
        return {};
    }
    const fs::path path = target.parent_path() / waiting.name;
    const files::OwnFile file = files::OpenOwnFile(path, dat);
    std::vector<std::uint8_t> bytes;
    if (!file.problem.empty() || file.device != waiting.device || file.inode != waiting.inode ||
        file.size != waiting.size || !files::ReadOwnFile(file, static_cast<std::size_t>(waiting.size), bytes) ||
        journal.Hash(bytes) != waiting.hash) {
        return {};
    }
    return path;
}

// Puts the .HDR back as the journal says it was before the save.
std::string RollBackHeader(const fs::path& hdr, const SaveJournal& journal)
{
    std::error_code error;
    if (!journal.hdrExisted) {
        fs::remove(hdr, error);
        return error ? error.message() : std::string();
    }
    if (journal.headerWrite == SaveJournal::HeaderWrite::Whole) {
        if (FileHasBytes(hdr, journal.oldHdrBytes.size(), journal.Hash(journal.oldHdrBytes), journal)) {
            return {};
        }
        return files::WriteWholeFile(hdr, journal.oldHdrBytes);
    }
    files::InPlaceWrite restore;
    if (std::string reason = restore.Apply(hdr, hdr::PlayerCountOffset, journal.oldHdrBytes); !reason.empty()) {
        return reason;
    }
    if (fs::file_size(hdr, error) > journal.oldHdrSize && !error) {
        fs::resize_file(hdr, journal.oldHdrSize, error);
    }
    return error ? error.message() : std::string();
}

// Where each new file of a journaled save stands now.
struct Progress {
    fs::path datTarget;
    fs::path hdrTarget;
    fs::path datWaiting; // the checked temporary, or empty
    fs::path hdrWaiting;
    bool datInPlace = false;
    bool hdrInPlace = false;
    bool Completable(const SaveJournal& journal) const
    {
        const bool hdrReady =
            journal.headerWrite == SaveJournal::HeaderWrite::OwnedBytes || hdrInPlace || !hdrWaiting.empty();
        return (datInPlace || !datWaiting.empty()) && hdrReady;
    }
};

Progress FindProgress(const fs::path& dat, const fs::path& hdr, const SaveJournal& journal)
{
    Progress progress;
    progress.datTarget = files::AtomicFile(dat).Target();
    progress.hdrTarget = files::AtomicFile(hdr).Target();
    progress.datInPlace = FileHasBytes(progress.datTarget, journal.newDat.size, journal.newDat.hash, journal);
    if (!progress.datInPlace) {
        progress.datWaiting = CheckedTemporary(progress.datTarget, journal.newDat, dat, journal);
    }
    if (journal.headerWrite == SaveJournal::HeaderWrite::Whole) {
        progress.hdrInPlace = FileHasBytes(progress.hdrTarget, journal.newHdr.size, journal.newHdr.hash, journal);
        if (!progress.hdrInPlace) {
            progress.hdrWaiting = CheckedTemporary(progress.hdrTarget, journal.newHdr, dat, journal);
        }
    }
    return progress;
}

std::string Complete(const fs::path& hdr, const SaveJournal& journal, const Progress& progress)
{
    if (journal.headerWrite == SaveJournal::HeaderWrite::OwnedBytes) {
        files::InPlaceWrite header;
        if (std::string reason = header.Apply(hdr, hdr::PlayerCountOffset, journal.newHdrBytes); !reason.empty()) {
            return reason;
        }
        if (!progress.datWaiting.empty() && ::rename(progress.datWaiting.c_str(), progress.datTarget.c_str()) != 0) {
            const std::string reason = files::LastErrorText();
            header.Undo();
            return reason;
        }
    } else {
        // The .HDR first, as the save itself renames them.
        for (const auto& [waiting, target] : {std::pair{&progress.hdrWaiting, &progress.hdrTarget},
                                              std::pair{&progress.datWaiting, &progress.datTarget}}) {
            if (!waiting->empty() && ::rename(waiting->c_str(), target->c_str()) != 0) {
                return files::LastErrorText();
            }
        }
    }
    SyncFolderOf(progress.datTarget);
    SyncFolderOf(progress.hdrTarget);
    return {};
}

// Finishes or rolls back the save a journal beside the pair records; the
// caller holds the pair's exclusive lock.
std::string SettleJournal(const fs::path& dat, const fs::path& hdr)
{
    const fs::path journalPath = JournalPath(dat);
    // A journal is itself written through a temporary; one a kill left behind
    // held nothing yet.
    files::AtomicFile::RemoveStrayTemporaries(journalPath);
    struct stat seen {};
    if (::lstat(journalPath.c_str(), &seen) != 0) {
        return {};
    }
    const files::OwnFile file = files::OpenOwnFile(journalPath, dat);
    if (!file.problem.empty()) {
        return "left the save journal " + journalPath.string() + " alone: " + file.problem;
    }
    std::vector<std::uint8_t> bytes;
    const bool read = files::ReadOwnFile(file, MaxJournalSize, bytes);
    const std::optional<SaveJournal> journal = read ? DecodeJournal(bytes) : std::optional<SaveJournal>();
    if (!journal) {
        // A journal is written whole or not at all, so this one is not ours
        // to trust; the pair is left as it is.
        return "ignored the damaged save journal " + journalPath.string();
    }
    // The files are found from the pair itself, never from paths the journal
    // holds, so a forged journal cannot rename anything else.
    const std::string name = dat.filename().string();
    const Progress progress = FindProgress(dat, hdr, *journal);
    std::string outcome;
    if (progress.Completable(*journal)) {
        if (std::string reason = Complete(hdr, *journal, progress); !reason.empty()) {
            return "could not complete the interrupted save of " + name + ": " + reason;
        }
        outcome = "completed the interrupted save of " + name;
    } else {
        if (std::string reason = RollBackHeader(hdr, *journal); !reason.empty()) {
            return "could not roll back the interrupted save of " + name + ": " + reason;
        }
        outcome = "rolled back the interrupted save of " + name + " (the new level was not complete)";
    }
    // What is left of the save's own temporaries; others are no concern of this journal's.
    for (const fs::path& waiting : {CheckedTemporary(progress.datTarget, journal->newDat, dat, *journal),
                                    CheckedTemporary(progress.hdrTarget, journal->newHdr, dat, *journal)}) {
        if (!waiting.empty()) {
            ::unlink(waiting.c_str());
        }
    }
    RemoveJournal(dat);
    return outcome;
}

} // namespace

fs::path JournalPath(const fs::path& dat)
{
    return dat.parent_path() / ("." + dat.filename().string() + ".save-journal");
}

std::uint64_t HashBytes(std::span<const std::uint8_t> bytes)
{
    return XXH3_64bits(bytes.data(), bytes.size());
}

std::uint64_t OldHashBytes(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

std::uint64_t SaveJournal::Hash(std::span<const std::uint8_t> bytes) const
{
    return version >= 3 ? HashBytes(bytes) : OldHashBytes(bytes);
}

std::string WriteJournal(const fs::path& dat, const SaveJournal& journal)
{
    files::AtomicFile file(JournalPath(dat), files::AtomicFile::Links::Refuse);
    file.SetOwnerLike(dat);
    if (std::string reason = file.Prepare(EncodeJournal(journal)); !reason.empty()) {
        return reason;
    }
    return file.Commit();
}

void RemoveJournal(const fs::path& dat)
{
    const fs::path journal = JournalPath(dat);
    struct stat info {};
    if (::lstat(journal.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::unlink(journal.c_str()) == 0) {
        SyncFolderOf(dat);
    }
}

std::string RecoverInterruptedSave(const fs::path& dat, const fs::path& hdr)
{
    // A save that is still running in another process is left to finish.
    const PairLock lock(dat, PairLock::Mode::Exclusive, std::chrono::milliseconds(0));
    if (!lock.Held()) {
        return {};
    }
    std::string outcome = SettleJournal(dat, hdr);
    // Whatever else writers that are gone left beside the pair.
    files::AtomicFile::RemoveStrayTemporaries(files::AtomicFile(dat).Target());
    files::AtomicFile::RemoveStrayTemporaries(files::AtomicFile(hdr).Target());
    return outcome;
}

} // namespace tervale::level
