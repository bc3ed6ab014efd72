#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pack/ResourcePack.h"

namespace tervale::pack {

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

// Where the date and time of an addition come from; tests give a fixed clock.
using PackClock = std::function<PackDateTime()>;
PackDateTime LocalPackTime();

// Reads and writes packed resource files. It keeps the directory of the pack
// it opened last, and the size of the directory a new pack gets, which grows
// for the rest of the run once a full pack has been rebuilt.
//
// Paths are matched without regard to case. A pack is rewritten whole through
// a temporary file, so a failure leaves it as it was, and every entry of a pack
// written here points at data inside the file. Stored names are only ever
// compared, never used as paths.
class FileEngine {
public:
    explicit FileEngine(PackClock clock = LocalPackTime);
    ~FileEngine();
    // A copy has the same directory and sizes but no pack open.
    FileEngine(const FileEngine& other);
    FileEngine& operator=(const FileEngine& other);

    // Opens a pack and reads its directory; a missing or empty file gets a new
    // directory of free entries. A directory that does not fit in the file, or
    // an entry whose data lies outside it, is reported as a damaged pack.
    PackResult OpenPack(const std::filesystem::path& packPath);
    void ClosePack();

    // Writes the stored file whose name equals name without regard to case
    // (the first such entry) as the whole content of destPath.
    PackResult ExtractFile(const std::filesystem::path& packPath, const std::string& name,
                           const std::filesystem::path& destPath);
    // Appends the file at sourcePath under name, in the lowest free entry. A
    // full pack is rebuilt first. A name already stored with the same letters
    // in the same case leaves the pack unchanged. A missing or empty source, or
    // a name that would not read back as itself, is refused.
    PackResult AddFile(const std::filesystem::path& packPath, const std::filesystem::path& sourcePath,
                       const std::string& name);
    // Rebuilds the pack with its files in ascending name order, without regard
    // to case, and no gaps; each file's date and time are set anew. A full pack
    // gets five more entries.
    PackResult ReorganisePack(const std::filesystem::path& packPath);

    const std::vector<PackEntry>& PackEntries() const { return m_entries; }
    std::int32_t PackUpperBound() const { return m_upperBound; }
    std::int32_t NewPackUpperBound() const { return m_newUpperBound; }

private:
    struct StoredFile {
        std::string name;
        std::vector<std::uint8_t> bytes;
    };

    PackResult WriteNewDirectory(const std::filesystem::path& packPath);
    PackResult ReadDirectory(const std::filesystem::path& packPath, std::uint64_t fileSize, std::int32_t upperBound);
    PackResult ReadStored(std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& bytes) const;
    // Stores a file in the lowest free entry of an in-memory pack, growing a
    // full directory by five entries.
    void Store(std::vector<PackEntry>& entries, std::vector<std::uint8_t>& packBytes, const StoredFile& file);
    std::int32_t UpperBoundForNewPack() const;
    PackResult CommitPack(const std::filesystem::path& packPath, std::int32_t upperBound,
                          const std::vector<PackEntry>& entries, std::vector<std::uint8_t> packBytes);

    PackClock m_clock;
    std::vector<PackEntry> m_entries;
    std::int32_t m_upperBound = 0;
    std::int32_t m_newUpperBound = 0; // 0 stands for the default
    std::filesystem::path m_path;     // the open pack, as found on disk
    std::uint64_t m_size = 0;
    int m_fd = -1;
};

} // namespace tervale::pack
