/*
 * Opens packs, copies stored files out of them and changes them by writing a whole new file.
 * Opening, adding and reorganising start in ReadPack, which fills m_entries, m_upperBound and
 * m_size and leaves m_fd on the pack; where there is no pack yet, it sets up an unwritten
 * directory with m_fresh set and m_fd at -1. AddFile and ReorganisePack plan a PackChange from
 * that state and hand it to WriteChanged, which writes the directory, the old data and the added
 * data in that order, and updates the state only after the commit.
 */
#include "pack/FileEngine.h"

#include <algorithm>
#include <array>
#include <ctime>

#include <fcntl.h>
#include <unistd.h>

#include "files/FileKind.h"
#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "files/TextFile.h"
#include "pack/PackChange.h"
#include "pack/PackStream.h"

namespace tervale::pack {
namespace fs = std::filesystem;

namespace {

PackResult Failure(std::string error)
{
    return {PackOutcome::Failed, std::move(error)};
}

std::string MaxPackText()
{
    // The shift divides by 1048576 and drops any remainder, so 2^30 bytes would read as 1024 MiB.
    return std::to_string(MaxPackBytes >> 20) + " MiB";
}

} // namespace

PackDateTime LocalPackTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

FileEngine::FileEngine(PackClock clock) : m_clock(std::move(clock))
{
}

FileEngine::~FileEngine()
{
    ClosePack();
}

// m_fd is left at its initial -1, so two engines never close the same descriptor.
FileEngine::FileEngine(const FileEngine& other)
    : m_clock(other.m_clock), m_entries(other.m_entries), m_upperBound(other.m_upperBound),
      m_newUpperBound(other.m_newUpperBound), m_path(other.m_path), m_size(other.m_size), m_fresh(other.m_fresh)
{
}

FileEngine& FileEngine::operator=(const FileEngine& other)
{
    // Without this test, assigning an engine to itself would close its open pack.
    if (this != &other) {
        ClosePack();
        m_clock = other.m_clock;
        m_entries = other.m_entries;
        m_upperBound = other.m_upperBound;
        m_newUpperBound = other.m_newUpperBound;
        m_path = other.m_path;
        m_size = other.m_size;
        m_fresh = other.m_fresh;
    }
    return *this;
}

PackResult FileEngine::OpenPack(const fs::path& packPath, MissingPack missing)
{
    // An existing pack is done here, with m_fd open for the caller; only a fresh directory goes on
    // to be written.
    if (PackResult read = ReadPack(packPath, missing); !read.Ok() || !m_fresh) {
        return read;
    }
    // A pack is made only where there was none: a missing or empty file, or
    // one that holds no more than an empty header.
    files::AtomicFile file(m_path);
    std::string reason = file.PrepareFrom([this](const PutBytes& put) {
        const bool written = PutDirectory(
            m_upperBound, [this](std::size_t slot) { return m_entries[slot]; }, put);
        return written ? std::string() : std::string("the write stopped");
    });
    if (reason.empty()) {
        reason = file.Commit();
    }
    if (!reason.empty()) {
        // The directory set up by ReadPack was never written, so it must not stay visible through
        // PackEntries.
        m_entries.clear();
        return Failure("cannot write " + m_path.string() + ": " + reason);
    }
    m_fresh = false;
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        return Failure("cannot open " + m_path.string() + ": " + files::LastErrorText());
    }
    return {};
}

// Closes the descriptor only. The directory, path and sizes stay, so PackEntries still answers
// after AddFile or ReorganisePack; a second call does nothing.
void FileEngine::ClosePack()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PackResult FileEngine::ReadPack(const fs::path& packPath, MissingPack missing)
{
    ClosePack();
    // The old state goes before anything can fail, so a failed read never leaves the directory of
    // the previous pack behind. m_path is set even then, as the error texts use it.
    m_entries.clear();
    m_upperBound = 0;
    m_size = 0;
    m_fresh = false;
    m_path = files::ResolvePathNoCase(packPath);
    files::OpenedFile opened = files::OpenRegularFile(m_path, O_RDONLY); // never waits on a pipe
    if (!opened.fd.IsOpen()) {
        if (opened.missing) {
            return NoPackYet(missing, "there is no such file");
        }
        return Failure("cannot open " + m_path.string() + ": " + opened.error);
    }
    const std::uint64_t size = opened.size;
    if (size > MaxPackBytes) {
        return Failure(TooLargeText(m_path.string(), size));
    }
    // From here m_fd holds the descriptor, so each failing return below, and those in
    // ReadDirectory, must call ClosePack first.
    m_fd = opened.fd.Release();
    if (size < pack::HeaderSize && missing == MissingPack::Refuse) {
        ClosePack();
        return NoPackYet(missing, size == 0 ? "it is empty"
                                            : "it is " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                                                  " long, shorter than the 4-byte header");
    }
    // Under Create a file shorter than the header still gets here. If its bytes are all 0 it
    // counts as no pack yet; any other byte makes the bound nonzero, and ReadDirectory refuses it
    // rather than have it overwritten.
    std::array<std::uint8_t, pack::HeaderSize> header{}; // bytes past the end read as 0
    if (std::string reason = ReadExactly(m_fd, header.data(), std::min<std::uint64_t>(size, header.size()), 0);
        !reason.empty()) {
        ClosePack();
        return Failure("cannot read " + m_path.string() + ": " + reason);
    }
    // The header holds the highest entry index, not the count: 9 means ten entries. 0 is taken as
    // no directory, not as a directory of one entry.
    if (const std::int32_t upperBound = ReadPackInt(header, 0); upperBound != 0) {
        return ReadDirectory(size, upperBound);
    }
    ClosePack();
    if (size > pack::HeaderSize) {
        // A directory is only ever written over an empty file, never over data.
        return Failure(m_path.string() + " is not a pack: it holds data but no directory");
    }
    return NoPackYet(missing, size == 0 ? "it is empty" : "it has no directory");
}

PackResult FileEngine::NoPackYet(MissingPack missing, const std::string& why)
{
    if (missing == MissingPack::Refuse) {
        return Failure(m_path.string() + " is not a pack: " + why);
    }
    m_fresh = true;
    m_upperBound = UpperBoundForNewPack();
    m_entries.assign(static_cast<std::size_t>(m_upperBound) + 1, PackEntry{});
    // The size is that of the directory alone, so WriteChanged finds no old data to copy and never
    // reads from m_fd, which is -1 for a fresh pack.
    m_size = DirectorySize(m_upperBound);
    return {};
}

PackResult FileEngine::ReadDirectory(std::uint64_t fileSize, std::int32_t upperBound)
{
    // Checked before anything is allocated: the header alone decides how much
    // a directory would take.
    std::string refusal;
    // The order matters: DirectorySize is asked only about a bound already known to be in range.
    // The texts add 1 in 64 bits because the largest 32-bit bound would overflow.
    if (upperBound < 0) {
        refusal = " is a damaged pack: the directory size in its header is negative";
    } else if (upperBound > pack::MaxUpperBound) {
        refusal = " cannot be read as a pack: its header gives a directory of " +
                  std::to_string(static_cast<std::int64_t>(upperBound) + 1) + " entries, more than the " +
                  std::to_string(pack::MaxEntries) + " a pack may have";
    } else if (DirectorySize(upperBound) > fileSize) {
        refusal = " is a damaged pack: a directory of " + std::to_string(static_cast<std::int64_t>(upperBound) + 1) +
                  " entries does not fit in its " + std::to_string(fileSize) + " bytes";
    }
    if (!refusal.empty()) {
        ClosePack();
        return Failure(m_path.string() + refusal);
    }
    // Entries are gathered in a local vector and reach m_entries only after every check, so a
    // refused pack leaves the directory empty.
    std::vector<PackEntry> entries;
    entries.reserve(static_cast<std::size_t>(upperBound) + 1);
    if (std::string reason = ReadEntries(
            m_fd, upperBound, [&entries](std::size_t, PackEntry&& entry) { entries.push_back(std::move(entry)); });
        !reason.empty()) {
        ClosePack();
        return Failure("cannot read " + m_path.string() + ": " + reason);
    }
    if (const auto damage = FindDirectoryDamage(entries, fileSize)) {
        ClosePack();
        return Failure(m_path.string() + " is a damaged pack: " + *damage);
    }
    if (const auto oversized = FindOversizedEntry(entries)) {
        ClosePack();
        const PackEntry& entry = entries[*oversized];
        return Failure(
            TooLargeText("entry " + std::to_string(*oversized) + " (\"" + entry.Name() + "\") in " + m_path.string(),
                         static_cast<std::uint64_t>(entry.DataSize)));
    }
    m_entries = std::move(entries);
    m_upperBound = upperBound;
    m_size = fileSize;
    return {};
}

PackResult FileEngine::ExtractFile(const fs::path& packPath, const std::string& name, const fs::path& destPath,
                                   MissingPack missing)
{
    if (PackResult opened = OpenPack(packPath, missing); !opened.Ok()) {
        return opened;
    }
    const std::string wanted = files::LowerCase(name);
    // Free entries are skipped because their names mean nothing here. Names differing only in case
    // can both be stored, and then the lowest entry wins.
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&wanted](const PackEntry& entry) {
        return !entry.IsFree() && files::LowerCase(entry.Name()) == wanted;
    });
    if (found == m_entries.end()) {
        ClosePack();
        // Ok() is true for NotFound, so a caller that needs the file must look at Outcome.
        return {PackOutcome::NotFound, {}};
    }
    const fs::path dest = files::ResolvePathNoCase(destPath);
    files::AtomicFile file(dest);
    std::string readFailure;
    std::string reason = file.PrepareFrom([&](const PutBytes& put) {
        // DataOffset counts from 1, while CopyBytes counts from 0: a stored offset of 101 is read
        // from byte 100.
        const bool copied = CopyBytes(m_fd, static_cast<std::uint64_t>(found->DataOffset) - 1,
                                      static_cast<std::uint64_t>(found->DataSize), put, readFailure);
        return copied ? std::string() : std::string("the copy stopped");
    });
    ClosePack();
    // A failed read also stops the write and fills reason, so it is tested first to name the real
    // cause. Returning here skips Commit, which leaves the destination as it was.
    if (!readFailure.empty()) {
        return Failure("cannot read " + m_path.string() + ": " + readFailure);
    }
    if (reason.empty()) {
        reason = file.Commit();
    }
    if (!reason.empty()) {
        return Failure("cannot write " + dest.string() + ": " + reason);
    }
    return {};
}

PackResult FileEngine::AddFile(const fs::path& packPath, const fs::path& sourcePath, const std::string& name)
{
    // Comparing with the stripped name catches both a NUL and a trailing blank, since either would
    // make the name read back differently.
    if (name.empty() || name.size() > pack::NameSize || files::StripNul(name) != name) {
        return Failure("\"" + name +
                       "\" cannot be a stored name: it must have 1 to 255 characters, no NUL and no trailing blank");
    }
    const fs::path source = files::ResolvePathNoCase(sourcePath);
    // The source is opened and checked before the pack is touched, so a bad source never leads to
    // a new pack. data must outlive AddOpened, which only borrows its descriptor.
    const files::OpenedFile data = files::OpenRegularFile(source, O_RDONLY);
    if (!data.fd.IsOpen()) {
        return Failure("cannot read " + source.string() + ": " + data.error);
    }
    if (data.size == 0) {
        // A size of 0 marks an entry as free, so an empty file cannot be stored.
        return Failure(source.string() + " is empty; a pack cannot store an empty file");
    }
    if (data.size > MaxEntryBytes) {
        return Failure(TooLargeText(source.string(), data.size));
    }
    if (PackResult read = ReadPack(packPath, MissingPack::Create); !read.Ok()) {
        return read;
    }
    const PackResult added = AddOpened(name, source.string(), data.fd.Get(), data.size);
    ClosePack();
    return added;
}

PackResult FileEngine::AddOpened(const std::string& name, const std::string& source, int fd, std::uint64_t size)
{
    // The comparison is exact, unlike the one in ExtractFile, so "Readme" can be added beside
    // "README".
    const auto same = [&name](const PackEntry& entry) { return entry.Name() == name; };
    if (std::any_of(m_entries.begin(), m_entries.end(), same)) {
        return {PackOutcome::AlreadyStored, {}};
    }
    const PackDateTime when = m_clock();
    // Full means that no entry is free, however much data the pack holds. A full pack can take a
    // file only by a rebuild with a larger directory.
    const bool full = std::none_of(m_entries.begin(), m_entries.end(), [](const PackEntry& e) { return e.IsFree(); });
    if (full && m_upperBound >= pack::MaxUpperBound) {
        return Failure(m_path.string() + " is full: a pack holds at most " + std::to_string(pack::MaxEntries) +
                       " files");
    }
    PackChange change = full ? PlanRebuild(when) : KeepingPlaces(m_upperBound, m_size, when);
    // The added file takes the slot after the moved ones, which must not exceed the bound. Ten
    // files under a bound of 14 put it in slot 10; 15 files would leave no slot. When places are
    // kept, moved is empty and this never applies.
    if (change.moved.size() > static_cast<std::size_t>(change.upperBound)) {
        return Failure(m_path.string() + " is still full after it was rebuilt");
    }
    // This comes after the plan is complete, because the file's offset is the planned size plus 1:
    // it goes behind all the old data.
    AddFileTo(change, m_entries, {name, source, fd, size});
    return WriteChanged(change);
}

PackResult FileEngine::ReorganisePack(const fs::path& packPath)
{
    if (PackResult read = ReadPack(packPath, MissingPack::Create); !read.Ok()) {
        return read;
    }
    const PackResult written = WriteChanged(PlanRebuild(m_clock()));
    ClosePack();
    return written;
}

// Sizes the directory by the bound for new packs, not by the pack's own, so a pack that is not
// full may get fewer or more entries than it had. A full one first raises that bound, and later
// new packs in this run get it too.
PackChange FileEngine::PlanRebuild(const PackDateTime& when)
{
    const auto used = static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const PackEntry& entry) { return !entry.IsFree(); }));
    if (used == m_entries.size()) {
        m_newUpperBound = std::min(m_upperBound + pack::GrowBy, pack::MaxUpperBound);
    }
    std::int32_t upperBound = UpperBoundForNewPack();
    // A bound of n gives n + 1 entries. With 28 files and a bound of 19, it grows by five to 24,
    // which holds 25, then to 29, which holds 30.
    while (used > static_cast<std::size_t>(upperBound) + 1) {
        // A new directory too small for the files grows as a full pack does.
        upperBound = std::min(upperBound + pack::GrowBy, pack::MaxUpperBound);
        m_newUpperBound = upperBound;
    }
    return Rebuilding(m_entries, upperBound, when);
}

std::int32_t FileEngine::UpperBoundForNewPack() const
{
    return m_newUpperBound != 0 ? m_newUpperBound : pack::DefaultUpperBound;
}

PackResult FileEngine::WriteChanged(const PackChange& change)
{
    // Checked on the planned size, before a temporary file is made.
    if (change.size > MaxPackBytes) {
        return Failure(m_path.string() + " would grow past the largest pack of " + MaxPackText());
    }
    files::AtomicFile file(m_path);
    std::string readFailure;
    std::string sourceFailure;
    std::string reason = file.PrepareFrom([&](const PutBytes& direct) {
        GatheredPut gathered(direct);
        const PutBytes put = [&gathered](std::span<const std::uint8_t> bytes) { return gathered.Put(bytes); };
        const std::string stopped = "the write stopped";
        // The directory is written before the data it describes, so its offsets come from the plan
        // alone and the copies below must follow that plan exactly.
        if (!PutDirectory(
                change.upperBound, [&](std::size_t slot) { return EntryAfter(change, m_entries, slot); }, put)) {
            return stopped;
        }
        // A rebuild copies the files in the order of moved, the order in which their offsets were
        // given out; another order would make entries point at the wrong data. Without a rebuild
        // the directory keeps its length, so the old offsets still hold.
        if (change.rebuilt) {
            for (const MovedEntry& moved : change.moved) {
                const PackEntry& entry = m_entries[moved.from];
                if (!CopyBytes(m_fd, static_cast<std::uint64_t>(entry.DataOffset) - 1,
                               static_cast<std::uint64_t>(entry.DataSize), put, readFailure)) {
                    return stopped;
                }
            }
        } else if (const std::uint64_t start = DirectorySize(m_upperBound); m_size > start) {
            // Everything behind the directory stays as it is, byte for byte.
            if (!CopyBytes(m_fd, start, m_size - start, put, readFailure)) {
                return stopped;
            }
        }
        if (change.added && !CopyBytes(change.added->fd, 0, change.added->size, put, sourceFailure)) {
            return stopped;
        }
        // Flush passes on what gathered still holds; without it the end of the pack could be
        // missing.
        return gathered.Flush() ? std::string() : stopped;
    });
    if (!readFailure.empty()) {
        return Failure("cannot read " + m_path.string() + ": " + readFailure);
    }
    // The two failure texts are kept apart so that the message names the file that could not be
    // read, the pack or the source.
    if (!sourceFailure.empty()) {
        return Failure("cannot read " + change.added->source + ": " + sourceFailure);
    }
    // The check must run before Commit, while the old pack is still in place and m_fd can be
    // compared with the temporary file. If that file's header does not hold the planned bound,
    // nothing counts as kept and the first used entry is reported.
    if (reason.empty() && change.rebuilt) {
        const files::FileDescriptor written(::open(file.Temporary().c_str(), O_RDONLY | O_CLOEXEC));
        if (const auto lost = FindLostEntry(change, m_entries, m_fd, written.Get())) {
            return Failure(m_path.string() + " was left as it was: its rebuild would lose " + *lost);
        }
    }
    if (reason.empty()) {
        reason = file.Commit();
    }
    if (!reason.empty()) {
        return Failure("cannot write " + m_path.string() + ": " + reason);
    }
    // DirectoryAfter consumes the old entries, so this waits until nothing needs them and the
    // commit has succeeded. m_fd was opened on the old file and does not match the new offsets;
    // both callers close it next.
    m_entries = DirectoryAfter(change, std::move(m_entries));
    m_upperBound = change.upperBound;
    m_size = change.size;
    m_fresh = false;
    return {};
}

} // namespace tervale::pack
