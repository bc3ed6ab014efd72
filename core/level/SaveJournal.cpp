#include "level/SaveJournal.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "level/DatFormat.h"

namespace tervale::level {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view Magic = "TERVALE SAVE JOURNAL 1\n";
constexpr std::size_t MaxJournalSize = 64 * 1024;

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
        if (!Bytes(bytes, MaxJournalSize)) {
            return false;
        }
        text.assign(bytes.begin(), bytes.end());
        return true;
    }
    bool AtEnd() const { return m_bytes.empty(); }

private:
    std::span<const std::uint8_t> m_bytes;
};

std::vector<std::uint8_t> EncodeJournal(const SaveJournal& journal)
{
    std::vector<std::uint8_t> out(Magic.begin(), Magic.end());
    PutNumber(out, journal.hdrExisted ? 1 : 0);
    PutNumber(out, journal.oldHdrSize);
    PutBytes(out, journal.oldHdrBytes);
    PutBytes(out, journal.newHdrBytes);
    PutText(out, journal.datTemporary.string());
    PutNumber(out, journal.datSize);
    PutNumber(out, journal.datHash);
    PutNumber(out, HashBytes(out));
    return out;
}

std::optional<SaveJournal> DecodeJournal(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < Magic.size() + 8 || std::memcmp(bytes.data(), Magic.data(), Magic.size()) != 0) {
        return std::nullopt;
    }
    const auto body = bytes.first(bytes.size() - 8);
    Reader check(bytes.last(8));
    std::uint64_t hash = 0;
    if (!check.Number(hash) || hash != HashBytes(body)) {
        return std::nullopt;
    }
    Reader reader(body.subspan(Magic.size()));
    SaveJournal journal;
    std::uint64_t existed = 0;
    std::vector<std::uint8_t> newBytes;
    std::string temporary;
    if (!reader.Number(existed) || !reader.Number(journal.oldHdrSize) ||
        !reader.Bytes(journal.oldHdrBytes, hdr::OwnedSize) || !reader.Bytes(newBytes, hdr::OwnedSize) ||
        newBytes.size() != hdr::OwnedSize || !reader.Text(temporary) || !reader.Number(journal.datSize) ||
        !reader.Number(journal.datHash) || !reader.AtEnd()) {
        return std::nullopt;
    }
    journal.hdrExisted = existed != 0;
    std::copy(newBytes.begin(), newBytes.end(), journal.newHdrBytes.begin());
    journal.datTemporary = temporary;
    return journal;
}

bool FileHasBytes(const fs::path& path, std::uint64_t size, std::uint64_t hash)
{
    const files::FileBytes file =
        files::ReadFilePrefix(path, static_cast<std::size_t>(size) + 1, files::OpenMode::ReadOnly);
    return file.ok && file.bytes.size() == size && HashBytes(file.bytes) == hash;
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

// Puts the .HDR back as the journal says it was before the save.
std::string RollBackHeader(const fs::path& hdr, const SaveJournal& journal)
{
    std::error_code error;
    if (!journal.hdrExisted) {
        fs::remove(hdr, error);
        return error ? error.message() : std::string();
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

} // namespace

fs::path JournalPath(const fs::path& dat)
{
    return dat.parent_path() / ("." + dat.filename().string() + ".save-journal");
}

std::uint64_t HashBytes(std::span<const std::uint8_t> bytes)
{
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ull;
    }
    return hash;
}

std::string WriteJournal(const fs::path& dat, const SaveJournal& journal)
{
    return files::WriteWholeFile(JournalPath(dat), EncodeJournal(journal));
}

void RemoveJournal(const fs::path& dat)
{
    std::error_code error;
    if (fs::remove(JournalPath(dat), error)) {
        SyncFolderOf(dat);
    }
}

PairLock::PairLock(const fs::path& dat, Wait wait)
{
    const fs::path folder = dat.parent_path().empty() ? fs::path(".") : dat.parent_path();
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) {
        // Without a lock the save still works; only the guard against a
        // second process is lost.
        m_held = true;
        return;
    }
    int result = 0;
    do {
        result = ::flock(m_fd, LOCK_EX | (wait == Wait::No ? LOCK_NB : 0));
    } while (result != 0 && errno == EINTR);
    m_held = result == 0;
}

PairLock::~PairLock()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

std::string RecoverInterruptedSave(const fs::path& dat, const fs::path& hdr, LockState lockState)
{
    const fs::path journalPath = JournalPath(dat);
    // A journal is itself written through a temporary; one a kill left
    // behind held nothing yet.
    files::AtomicFile::RemoveStrayTemporaries(journalPath);
    std::error_code error;
    if (!fs::exists(fs::symlink_status(journalPath, error))) {
        return {};
    }
    // A save that is still running in another process is left to finish.
    std::optional<PairLock> lock;
    if (lockState == LockState::Free) {
        lock.emplace(dat, PairLock::Wait::No);
    }
    if ((lock && !lock->Held()) || !fs::exists(fs::symlink_status(journalPath, error))) {
        return {};
    }
    const std::string name = dat.filename().string();
    const files::FileBytes bytes = files::ReadFilePrefix(journalPath, MaxJournalSize, files::OpenMode::ReadOnly);
    const std::optional<SaveJournal> journal = bytes.ok ? DecodeJournal(bytes.bytes) : std::optional<SaveJournal>();
    if (!journal) {
        // A journal is written whole or not at all, so this one is not ours
        // to trust; the pair is left as it is.
        return "ignored the damaged save journal " + journalPath.string();
    }
    // The files are found from the pair itself, never from paths the journal
    // holds, so a forged journal cannot rename anything else.
    const fs::path target = files::AtomicFile(dat).Target();
    const std::string temporaryName = journal->datTemporary.filename().string();
    const fs::path temporary = target.parent_path() / temporaryName;
    const bool newDatInPlace = FileHasBytes(target, journal->datSize, journal->datHash);
    const bool newDatWaiting = !newDatInPlace && files::AtomicFile::IsTemporaryOf(target, temporaryName) &&
                               FileHasBytes(temporary, journal->datSize, journal->datHash);
    std::string outcome;
    if (newDatInPlace || newDatWaiting) {
        files::InPlaceWrite header;
        std::string reason = header.Apply(hdr, hdr::PlayerCountOffset, journal->newHdrBytes);
        if (reason.empty() && newDatWaiting && ::rename(temporary.c_str(), target.c_str()) != 0) {
            reason = files::LastErrorText();
            header.Undo();
        }
        if (!reason.empty()) {
            return "could not complete the interrupted save of " + name + ": " + reason;
        }
        SyncFolderOf(target);
        outcome = "completed the interrupted save of " + name;
    } else {
        if (std::string reason = RollBackHeader(hdr, *journal); !reason.empty()) {
            return "could not roll back the interrupted save of " + name + ": " + reason;
        }
        outcome = "rolled back the interrupted save of " + name + " (the new level was not complete)";
    }
    if (files::AtomicFile::IsTemporaryOf(target, temporaryName)) {
        fs::remove(temporary, error);
    }
    RemoveJournal(dat);
    return outcome;
}

} // namespace tervale::level
