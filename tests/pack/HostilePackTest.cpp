// Packs a careless or hostile user could hand the editor: files that hold no
// pack, headers that promise more than the file holds, directories with shared
// and empty names. None may be written to by a read, make a read allocate what
// the file does not hold, or lose a stored file in a rebuild.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PackBytes.h"
#include "TempFolder.h"
#include "pack/FileEngine.h"

#if defined(__SANITIZE_ADDRESS__)
#define TERVALE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVALE_ASAN 1
#endif
#endif

namespace tervale::pack {
namespace {

namespace fs = std::filesystem;
using namespace test;

PackDateTime FixedTime()
{
    return {2025, 1, 2, 3, 4, 5};
}

// Runs check in a child process whose address space may grow by no more than
// headroom bytes; true when it returned true without running out of memory.
// Under the address sanitizer, which reserves terabytes of address space up
// front, the check runs in this process: its allocator stops any request far
// beyond what the machine holds by itself.
bool WithinMemory(std::uint64_t headroom, const std::function<bool()>& check)
{
#ifdef TERVALE_ASAN
    (void)headroom;
    return check();
#else
    std::uint64_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const std::uint64_t inUse = pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit limit{inUse + headroom, inUse + headroom};
        ::setrlimit(RLIMIT_AS, &limit);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

// A file of the given length whose first bytes are header and the rest a hole.
void WriteSparse(const fs::path& path, const Bytes& header, std::uint64_t length)
{
    WriteBytes(path, header);
    fs::resize_file(path, length);
}

Bytes Head(const fs::path& path)
{
    Bytes bytes(4);
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(bytes.data()), 4);
    return bytes;
}

TEST(HostilePackTest, ReadingNeverMakesAPack)
{
    TempFolder temp;
    const Bytes newPack = [] {
        Bytes pack(7029, 0);
        pack[0] = 24;
        return pack;
    }();
    const struct {
        const char* what;
        std::optional<Bytes> file; // none: no file at all
        std::string reason;
        bool firstRunMakesAPack;
    } cases[] = {
        {"missing", std::nullopt, "is not a pack: there is no such file", true},
        {"empty", Bytes{}, "is not a pack: it is empty", true},
        {"one byte", Bytes{0}, "is not a pack: it is 1 byte long, shorter than the 4-byte header", true},
        {"three bytes", Bytes{7, 0, 0}, "is not a pack: it is 3 bytes long, shorter than the 4-byte header", false},
        {"an empty header", Bytes{0, 0, 0, 0}, "is not a pack: it has no directory", true},
        {"data without a header", Bytes(40, 0), "is not a pack: it holds data but no directory", false},
    };
    for (const auto& c : cases) {
        const fs::path pack = temp / "data.kiv";
        fs::remove(pack);
        if (c.file) {
            WriteBytes(pack, *c.file);
        }
        const auto unchanged = [&] {
            return c.file ? fs::exists(pack) && ReadBytes(pack) == *c.file : !fs::exists(pack);
        };
        FileEngine engine{FixedTime};
        const PackResult opened = engine.OpenPack(pack, MissingPack::Refuse);
        EXPECT_EQ(opened.Outcome, PackOutcome::Failed) << c.what;
        EXPECT_EQ(opened.Error, pack.string() + " " + c.reason) << c.what;
        const PackResult extracted = engine.ExtractFile(pack, "a.gif", temp / "a.gif", MissingPack::Refuse);
        EXPECT_EQ(extracted.Error, opened.Error) << c.what;
        EXPECT_TRUE(unchanged()) << c.what;
        EXPECT_FALSE(fs::exists(temp / "a.gif")) << c.what;

        // The editor's first run still makes a pack where there is none.
        const PackResult made = engine.ExtractFile(pack, "a.gif", temp / "a.gif", MissingPack::Create);
        EXPECT_EQ(made.Outcome, c.firstRunMakesAPack ? PackOutcome::NotFound : PackOutcome::Failed) << c.what;
        if (c.firstRunMakesAPack) {
            EXPECT_EQ(ReadBytes(pack), newPack) << c.what;
        } else {
            EXPECT_TRUE(unchanged()) << c.what;
        }
    }
}

TEST(HostilePackTest, ADirectoryThatCannotBeHeldIsRefusedBeforeItIsRead)
{
    TempFolder temp;
    WriteBytes(temp / "new.gif", {1});
    const struct {
        const char* what;
        std::int32_t upperBound;
        std::uint64_t length; // of the file, mostly a hole
        std::string reason;
    } cases[] = {
        // Headers that fit their files' apparent sizes: reading them would take
        // 600 GB and 2.8 GB. Files that large are refused on their size alone.
        {"2^31 - 1 entries", 0x7FFFFFFE, DirectorySize(0x7FFFFFFE), "is too large for a resource pack (575488 MiB)"},
        {"10^7 entries", 9'999'999, DirectorySize(9'999'999), "is too large for a resource pack (2680 MiB)"},
        {"10^7 entries in the largest pack", 9'999'999, MaxPackBytes,
         "cannot be read as a pack: its header gives a directory of 10000000 entries, more than the 65535 a pack "
         "may have"},
        {"one entry too many", MaxEntries, DirectorySize(MaxEntries), "a directory of 65536 entries"},
        {"a huge header in a short file", 0x7FFFFFFE, 4, "a directory of 2147483647 entries"},
        {"a negative size", -2147483647, 600, "is a damaged pack: the directory size in its header is negative"},
        {"the most negative size", -2147483647 - 1, 600, "is a damaged pack: the directory size"},
        {"a directory past the end", 100, DirectorySize(100) - 1,
         "is a damaged pack: a directory of 101 entries does not fit in its 28384 bytes"},
    };
    for (const auto& c : cases) {
        const fs::path pack = temp / "data.kiv";
        Bytes header(4);
        PutInt32(header, 0, c.upperBound);
        WriteSparse(pack, header, c.length);
        const auto refused = [&] {
            FileEngine engine{FixedTime};
            const PackResult opened = engine.OpenPack(pack, MissingPack::Refuse);
            const PackResult added = engine.AddFile(pack, temp / "new.gif", "new.gif");
            return opened.Outcome == PackOutcome::Failed && opened.Error.rfind(pack.string() + " ", 0) == 0 &&
                   opened.Error.find(c.reason) != std::string::npos && opened.Error.find(" -") == std::string::npos &&
                   added.Error == opened.Error && engine.PackEntries().empty();
        };
        EXPECT_TRUE(WithinMemory(64 << 20, refused)) << c.what;
        EXPECT_EQ(fs::file_size(pack), c.length) << c.what;
        EXPECT_EQ(Head(pack), header) << c.what;
    }

    // The largest directory allowed opens within the memory it needs.
    WriteSparse(temp / "largest.kiv", HeaderOnly(MaxUpperBound, 0), DirectorySize(MaxUpperBound));
    EXPECT_TRUE(WithinMemory(256 << 20, [&] {
        FileEngine engine{FixedTime};
        return engine.OpenPack(temp / "largest.kiv", MissingPack::Refuse).Ok() &&
               engine.PackEntries().size() == static_cast<std::size_t>(MaxEntries);
    }));
}

// Packs past the bounds of a resource pack are refused on every path, the
// editor's first run (which makes a pack where there is none) included; nothing
// of them is kept, and nothing is written.
TEST(HostilePackTest, PacksPastTheBoundsAreRefusedOnEveryPath)
{
    TempFolder temp;
    const fs::path pack = temp / "data.kiv";
    WriteBytes(temp / "new.gif", {1});
    const auto directory = static_cast<std::int32_t>(DirectorySize(DefaultUpperBound));
    const struct {
        const char* what;
        Bytes header;
        std::uint64_t length;
        std::string error;
    } cases[] = {
        {"a pack over 256 MiB", HandMadePack(24, {{Padded("a.gif"), "", "", directory + 1, 1}}, {}), MaxPackBytes + 1,
         pack.string() + " is too large for a resource pack (257 MiB)"},
        {"a stored file over 64 MiB",
         HandMadePack(24, {{Padded("big.gif"), "", "", directory + 1, static_cast<std::int32_t>(MaxEntryBytes) + 1}},
                      {}),
         DirectorySize(DefaultUpperBound) + MaxEntryBytes + 1,
         "entry 0 (\"big.gif\") in " + pack.string() + " is too large for a resource pack (65 MiB)"},
    };
    for (const auto& c : cases) {
        WriteSparse(pack, c.header, c.length);
        FileEngine engine{FixedTime};
        EXPECT_EQ(engine.OpenPack(pack, MissingPack::Create).Error, c.error) << c.what;
        EXPECT_EQ(engine.ExtractFile(pack, "big.gif", temp / "out", MissingPack::Create).Error, c.error) << c.what;
        EXPECT_EQ(engine.AddFile(pack, temp / "new.gif", "new.gif").Error, c.error) << c.what;
        EXPECT_EQ(engine.ReorganisePack(pack).Error, c.error) << c.what;
        EXPECT_TRUE(engine.PackEntries().empty()) << c.what;
        EXPECT_EQ(fs::file_size(pack), c.length) << c.what;
        std::ifstream in(pack, std::ios::binary);
        Bytes head(c.header.size());
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        EXPECT_EQ(head, c.header) << c.what;
        std::set<std::string> names;
        for (const auto& file : fs::directory_iterator(temp.Path())) {
            names.insert(file.path().filename().string());
        }
        EXPECT_EQ(names, (std::set<std::string>{"data.kiv", "new.gif"})) << c.what;
    }
}

// Stored names sorted by the rebuild's rule put "Dup.gif" (entry 2) before
// "dup.gif" (entry 0): equal names without regard to case keep the order the
// editor's exchange sort gives them, which is not their first order.
TEST(HostilePackTest, ARebuildKeepsSharedAndEmptyNamesWithTheirOwnBytes)
{
    TempFolder temp;
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"dup.gif", {1}}, {"", {2, 2}}, {"Dup.gif", {3, 3, 3}}, {"b.gif", {4}}, {"dup.gif", {5, 5}},
    };
    const Bytes full = PackOf(4, files);
    WriteBytes(temp / "new.gif", {6, 6, 6, 6});
    for (const bool add : {true, false}) {
        WriteBytes(temp / "data.kiv", full);
        FileEngine engine{FixedTime};
        const PackResult result = add ? engine.AddFile(temp / "data.kiv", temp / "new.gif", "new.gif")
                                      : engine.ReorganisePack(temp / "data.kiv");
        ASSERT_EQ(result.Outcome, PackOutcome::Done) << result.Error;

        const Bytes pack = ReadBytes(temp / "data.kiv");
        EXPECT_EQ(Int32At(pack, 0), 9) << add;
        const std::vector<std::size_t> order = {1, 3, 2, 0, 4};
        std::int32_t next = 4 + 10 * 281 + 1;
        for (std::size_t i = 0; i < order.size(); ++i) {
            const RawEntry entry = EntryAt(pack, i);
            EXPECT_EQ(entry.name, Padded(files[order[i]].first)) << i;
            EXPECT_EQ(entry.offset, next) << i;
            EXPECT_EQ(DataOf(pack, entry), files[order[i]].second) << i;
            next += entry.size;
        }
        EXPECT_EQ(EntryAt(pack, 5).size, add ? 4 : 0);
        EXPECT_EQ(EntryAt(pack, 6).size, 0);
    }
}

// Growing five entries at a time stops at the largest directory a pack may
// have, so a pack written here always opens again.
TEST(HostilePackTest, AFullPackGrowsNoFurtherThanTheLargestDirectory)
{
    TempFolder temp;
    WriteBytes(temp / "new.gif", {9});
    for (const std::int32_t upperBound : {MaxUpperBound - 1, MaxUpperBound}) {
        std::vector<std::pair<std::string, Bytes>> files;
        for (std::int32_t i = 0; i <= upperBound; ++i) {
            files.push_back({"f" + std::to_string(i), {static_cast<std::uint8_t>(i)}});
        }
        const Bytes full = PackOf(upperBound, files);
        WriteBytes(temp / "data.kiv", full);
        FileEngine engine{FixedTime};
        const PackResult added = engine.AddFile(temp / "data.kiv", temp / "new.gif", "new.gif");
        if (upperBound == MaxUpperBound) {
            EXPECT_EQ(added.Error, (temp / "data.kiv").string() + " is full: a pack holds at most 65535 files");
            EXPECT_EQ(ReadBytes(temp / "data.kiv"), full);
        } else {
            ASSERT_EQ(added.Outcome, PackOutcome::Done) << added.Error;
            EXPECT_EQ(engine.PackUpperBound(), MaxUpperBound);
            ASSERT_TRUE(engine.OpenPack(temp / "data.kiv", MissingPack::Refuse).Ok());
            EXPECT_EQ(engine.PackEntries().size(), static_cast<std::size_t>(MaxEntries));
            EXPECT_FALSE(engine.PackEntries().back().IsFree());
        }
    }
}

} // namespace
} // namespace tervale::pack
