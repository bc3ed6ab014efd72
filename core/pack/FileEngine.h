#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pack/ResourcePack.h"

namespace tervale::pack {

struct PackChange;

// Where the date and time of an addition come from; tests give a fixed clock.
using PackClock = std::function<PackDateTime()>;

enum class PackOutcome {
    Done,
    NotFound,      // no stored file of that name; nothing was written
    AlreadyStored, // a stored file has exactly that name; the pack is unchanged
    Failed,        // Error says why; the pack and any destination are unchanged
};

struct PackResult {
    PackOutcome Outcome = PackOutcome::Done;
    std::string Error;

    bool Ok() const { return Outcome != PackOutcome::Failed; }
};

PackDateTime LocalPackTime();

// What opening does with a path that holds no pack yet: a missing file, an
// empty one, one shorter than the 4-byte header, or a header of 0 with nothing
// after it.
enum class MissingPack {
    Create, // writes a new, empty pack there, as the editor's first run does
    Refuse, // reports that it is not a pack and leaves it as it is
};

// Reads and writes packed resource files. It keeps the directory of the pack
// it opened last, and the size of the directory a new pack gets, which grows
// for the rest of the run once a full pack has been rebuilt.
//
// Paths are matched without regard to case. A pack is rewritten whole through
// a temporary file, so a failure leaves it as it was, and every entry of a pack
// written here points at data inside the file. Stored files are read and
// written a piece at a time, never held whole: a run holds at most the
// directory and one piece. A pack over MaxPackBytes, a stored file over
// MaxEntryBytes and a change that would grow a pack past MaxPackBytes are
// refused before anything is read or written. Stored names are only ever
// compared, never used as paths. A directory is read only when it fits in the
// file and has at most MaxEntries entries, so a damaged header cannot make a
// read allocate more than the file holds.
class FileEngine {
public:
    explicit FileEngine(PackClock clock = LocalPackTime);
    ~FileEngine();
    // A copy has the same directory and sizes but no pack open.
    FileEngine(const FileEngine& other);
    FileEngine& operator=(const FileEngine& other);

    // Opens a pack and reads its directory; what happens where there is no
    // pack yet is the caller's choice. A directory that does not fit in the
    // file or has more than MaxEntries entries, or an entry whose data lies
    // outside the file or is over MaxEntryBytes, is refused with nothing read.
    PackResult OpenPack(const std::filesystem::path& packPath, MissingPack missing);
    void ClosePack();

    // Writes the stored file whose name equals name without regard to case
    // (the first such entry) as the whole content of destPath.
    PackResult ExtractFile(const std::filesystem::path& packPath, const std::string& name,
                           const std::filesystem::path& destPath, MissingPack missing);
    // Appends the file at sourcePath under name, in the lowest free entry; a
    // missing pack is made. A full pack is rebuilt first, in the same write. A
    // name already stored with the same letters in the same case leaves the
    // pack unchanged. A missing or empty source, a name that would not read
    // back as itself, and a full pack of MaxEntries entries are refused.
    PackResult AddFile(const std::filesystem::path& packPath, const std::filesystem::path& sourcePath,
                       const std::string& name);
    // Rebuilds the pack with its files in ascending name order, without regard
    // to case, and no gaps; each file's date and time are set anew. A full pack
    // gets five more entries, up to MaxEntries. Every stored file is kept with
    // its bytes, or the pack is left as it was and the failure says which.
    PackResult ReorganisePack(const std::filesystem::path& packPath);

    const std::vector<PackEntry>& PackEntries() const { return m_entries; }
    std::int32_t PackUpperBound() const { return m_upperBound; }
    std::int32_t NewPackUpperBound() const { return m_newUpperBound; }

private:
    // Opens the file and reads its directory. Where there is no pack yet and
    // missing is Create, the directory of a new pack is set up but not written.
    PackResult ReadPack(const std::filesystem::path& packPath, MissingPack missing);
    PackResult NoPackYet(MissingPack missing, const std::string& why);
    PackResult ReadDirectory(std::uint64_t fileSize, std::int32_t upperBound);
    // Adds to the pack ReadPack opened, from a source file open for reading.
    PackResult AddOpened(const std::string& name, const std::string& source, int fd, std::uint64_t size);
    // The open pack rebuilt in name order; a full one grows by five entries.
    PackChange PlanRebuild(const PackDateTime& when);
    std::int32_t UpperBoundForNewPack() const;
    // Writes the open pack anew as change says, through a temporary file; a
    // rebuild is checked to keep every stored file before it replaces the pack.
    PackResult WriteChanged(const PackChange& change);

    PackClock m_clock;
    std::vector<PackEntry> m_entries;
    std::int32_t m_upperBound = 0;
    std::int32_t m_newUpperBound = 0; // 0 stands for the default
    std::filesystem::path m_path;     // the open pack, as found on disk
    std::uint64_t m_size = 0;
    bool m_fresh = false; // the directory is that of a new pack, not yet written
    int m_fd = -1;
};

} // namespace tervale::pack
