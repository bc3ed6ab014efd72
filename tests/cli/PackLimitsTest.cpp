// The bounds of a resource pack, as the pack commands keep them: a pack over
// 256 MiB or a stored file over 64 MiB is refused with one message before a
// byte is read or written, and a pack within them is streamed, never held
// whole. The large packs here are sparse: all hole but for their directory.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "../pack/PackBytes.h"
#include "CliRun.h"
#include "TempFolder.h"

#if defined(__SANITIZE_ADDRESS__)
#define TERVALE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TERVALE_ASAN 1
#endif
#endif

namespace tervale::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t MiB = 1ULL << 20;

// A pack of entries 0..24 whose first entries store files of the given names
// and sizes one after another behind the directory; the file is then made
// length bytes long, all hole past the directory.
void WriteSparsePack(const fs::path& path, const std::vector<std::pair<std::string, std::uint64_t>>& files,
                     std::uint64_t length)
{
    std::vector<RawEntry> entries;
    std::uint64_t next = 4 + 25 * 281 + 1;
    for (const auto& [name, size] : files) {
        entries.push_back({Padded(name), "", "", static_cast<std::int32_t>(next), static_cast<std::int32_t>(size)});
        next += size;
    }
    WriteBytes(path, HandMadePack(24, entries, {}));
    fs::resize_file(path, length);
}

// What a refused command must leave as it was: each file in the folder, with
// its inode (a replaced file gets a new one), length, blocks on disk (a write
// into a hole takes some), time of last change and first bytes.
struct FileState {
    ino_t inode;
    off_t size;
    blkcnt_t blocks;
    std::int64_t changedNs;
    std::vector<char> head;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> FolderState(const fs::path& folder)
{
    std::map<std::string, FileState> state;
    for (const auto& file : fs::directory_iterator(folder)) {
        struct stat info {};
        ::stat(file.path().c_str(), &info);
        std::vector<char> head(64 * 1024);
        std::ifstream in(file.path(), std::ios::binary);
        in.read(head.data(), static_cast<std::streamsize>(head.size()));
        head.resize(static_cast<std::size_t>(in.gcount()));
        state[file.path().filename().string()] = {info.st_ino, info.st_size, info.st_blocks,
                                                  info.st_mtim.tv_sec * 1'000'000'000LL + info.st_mtim.tv_nsec, head};
    }
    return state;
}

// Byte i of a large stored file: a pattern that tells every piece apart.
std::uint8_t LargeByte(std::uint64_t i, std::uint8_t salt)
{
    return static_cast<std::uint8_t>((i * 31 + i / 251 + i / 65'537 + salt) & 0xFFU);
}

void AppendLarge(const fs::path& path, std::uint64_t size, std::uint8_t salt)
{
    std::ofstream out(path, std::ios::binary | std::ios::app);
    std::vector<char> piece(MiB);
    for (std::uint64_t done = 0; done < size; done += piece.size()) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - done));
        for (std::size_t i = 0; i < length; ++i) {
            piece[i] = static_cast<char>(LargeByte(done + i, salt));
        }
        out.write(piece.data(), static_cast<std::streamsize>(length));
    }
}

// Whether the size bytes at offset of the file are the large file of that salt.
bool HoldsLarge(const fs::path& path, std::uint64_t offset, std::uint64_t size, std::uint8_t salt)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(offset));
    std::vector<char> piece(MiB);
    for (std::uint64_t done = 0; done < size; done += piece.size()) {
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - done));
        if (!in.read(piece.data(), static_cast<std::streamsize>(length))) {
            return false;
        }
        for (std::size_t i = 0; i < length; ++i) {
            if (static_cast<std::uint8_t>(piece[i]) != LargeByte(done + i, salt)) {
                return false;
            }
        }
    }
    return in.peek() == std::ifstream::traits_type::eof();
}

struct MeasuredRun {
    int exitCode;
    long peakKiB; // the most resident memory the command had at once
};

// Runs tervale-cli and measures its own peak resident memory. A process
// started from this one would begin with this process's size as its peak, so
// the command is started by a subshell that leaves it running and ends; as a
// subreaper, this process inherits the command and reaps it, with its usage.
// The address sanitizer's quarantine, which keeps every freed block resident
// for a while, is turned off: what is measured is what the command holds.
MeasuredRun RunCliMeasured(const std::string& arguments)
{
    ::prctl(PR_SET_CHILD_SUBREAPER, 1);
    const CliRun started =
        RunCommandAsIs("(ASAN_OPTIONS=\"$ASAN_OPTIONS:quarantine_size_mb=0:thread_local_quarantine_size_kb=0\" " +
                       std::string(TERVALE_CLI) + " " + arguments + " >/dev/null 2>&1 </dev/null & echo $!)");
    int status = 0;
    rusage usage{};
    const pid_t reaped = ::wait4(static_cast<pid_t>(std::stol(started.output)), &status, 0, &usage);
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
    if (reaped <= 0) {
        return {-1, 0};
    }
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, usage.ru_maxrss};
}

// Checks a command's peak against the 64 MiB a pack command may take. Under
// the address sanitizer a command holds some 60 MiB of the sanitizer's own
// before it does anything (its shadow memory and allocator), so there the
// bound is on what it takes beyond a command that reads a tiny pack.
class MemoryBudget {
public:
    explicit MemoryBudget(const fs::path& folder)
    {
        WriteBytes(folder / "tiny.kiv", PackOf(24, {{"a.gif", {1}}}));
        m_baseline = RunCliMeasured("pack list " + Quoted(folder / "tiny.kiv")).peakKiB;
    }

    void Check(const MeasuredRun& run, const std::string& what) const
    {
        EXPECT_EQ(run.exitCode, 0) << what;
#ifdef TERVALE_ASAN
        EXPECT_LT(run.peakKiB - m_baseline, Budget)
            << what << ": " << run.peakKiB << " KiB, " << m_baseline << " KiB for a tiny pack";
#else
        EXPECT_LT(run.peakKiB, Budget) << what << " (" << m_baseline << " KiB for a tiny pack)";
#endif
    }

private:
    static constexpr long Budget = 64 * 1024; // KiB
    long m_baseline = 0;
};

TEST(PackLimitsTest, APackOverTheLimitIsRefusedBeforeAnyWork)
{
    TempFolder temp;
    TempFolder elsewhere; // for the error text, so the folder under test holds only what the commands leave
    WriteSparsePack(temp / "giant.kiv", {{"a.gif", 10}}, 1536 * MiB);
    WriteSparsePack(temp / "over.kiv", {{"a.gif", 10}}, 256 * MiB + 1);
    WriteBytes(temp / "new.gif", {1, 2, 3});
    WriteBytes(temp / "kept.gif", {9, 9});
    const struct {
        std::string pack;
        std::string mebibytes;
    } packs[] = {{"giant.kiv", "1536"}, {"over.kiv", "257"}};
    for (const auto& p : packs) {
        const std::string pack = Quoted(temp / p.pack);
        const std::string commands[] = {
            "pack list " + pack,
            "pack list " + pack + " --json",
            "pack add " + pack + " " + Quoted(temp / "new.gif"),
            "pack extract " + pack + " a.gif " + Quoted(temp / "out.gif"),
            "pack extract " + pack + " a.gif " + Quoted(temp / "kept.gif"),
        };
        for (const std::string& command : commands) {
            const auto before = FolderState(temp.Path());
            const CliStreams run = RunCliApart(command, elsewhere / "errors");
            EXPECT_EQ(run.exitCode, 1) << command;
            EXPECT_EQ(run.errors, "tervale-cli: " + (temp / p.pack).string() + " is too large for a resource pack (" +
                                      p.mebibytes + " MiB)\n")
                << command;
            EXPECT_EQ(run.output, "") << command;
            EXPECT_TRUE(FolderState(temp.Path()) == before) << command;
        }
    }

    // A pack of exactly 256 MiB is read, but may not grow.
    WriteSparsePack(temp / "largest.kiv", {{"a.gif", 10}}, 256 * MiB);
    const std::string largest = Quoted(temp / "largest.kiv");
    const CliRun list = RunCli("pack list " + largest);
    EXPECT_EQ(list.exitCode, 0) << list.output;
    EXPECT_NE(list.output.find("1 of 25 entries used"), std::string::npos) << list.output;
    const CliRun extracted = RunCli("pack extract " + largest + " a.gif " + Quoted(elsewhere / "a.gif"));
    EXPECT_EQ(extracted.exitCode, 0) << extracted.output;
    EXPECT_EQ(ReadBytes(elsewhere / "a.gif"), Bytes(10, 0));
    const auto before = FolderState(temp.Path());
    const CliStreams added = RunCliApart("pack add " + largest + " " + Quoted(temp / "new.gif"), elsewhere / "errors");
    EXPECT_EQ(added.exitCode, 1);
    EXPECT_EQ(added.errors,
              "tervale-cli: " + (temp / "largest.kiv").string() + " would grow past the largest pack of 256 MiB\n");
    EXPECT_TRUE(FolderState(temp.Path()) == before);
}

TEST(PackLimitsTest, AStoredFileOverTheLimitIsRefusedBeforeAnyWork)
{
    TempFolder temp;
    TempFolder elsewhere;
    const std::uint64_t directory = 4 + 25 * 281;
    WriteSparsePack(temp / "big.kiv", {{"a.gif", 10}, {"big.bin", 64 * MiB + 1}}, directory + 10 + 64 * MiB + 1);
    WriteSparsePack(temp / "small.kiv", {{"a.gif", 10}}, directory + 10);
    WriteBytes(temp / "new.gif", {1, 2, 3});
    WriteBytes(temp / "kept.gif", {9, 9});
    WriteBytes(temp / "huge.bin", {});
    fs::resize_file(temp / "huge.bin", 64 * MiB + 1);

    const std::string big = Quoted(temp / "big.kiv");
    const std::string inBig =
        "entry 1 (\"big.bin\") in " + (temp / "big.kiv").string() + " is too large for a resource pack (65 MiB)";
    const std::string huge = (temp / "huge.bin").string() + " is too large for a resource pack (65 MiB)";
    const struct {
        std::string command;
        std::string error;
    } cases[] = {
        {"pack list " + big, inBig},
        {"pack list " + big + " --json", inBig},
        {"pack extract " + big + " big.bin " + Quoted(temp / "out.bin"), inBig},
        {"pack extract " + big + " a.gif " + Quoted(temp / "kept.gif"), inBig},
        {"pack add " + big + " " + Quoted(temp / "new.gif"), inBig},
        {"pack add " + Quoted(temp / "small.kiv") + " " + Quoted(temp / "huge.bin"), huge},
        {"pack add " + Quoted(temp / "missing.kiv") + " " + Quoted(temp / "huge.bin"), huge},
    };
    for (const auto& c : cases) {
        const auto before = FolderState(temp.Path());
        const CliStreams run = RunCliApart(c.command, elsewhere / "errors");
        EXPECT_EQ(run.exitCode, 1) << c.command;
        EXPECT_EQ(run.errors, "tervale-cli: " + c.error + "\n") << c.command;
        EXPECT_TRUE(FolderState(temp.Path()) == before) << c.command;
    }
}

// A stored file of 64 MiB, the most a pack takes, is extracted and added
// within 64 MiB of memory, byte for byte. Measured as the peak resident memory
// of the command's own process, not as a time.
TEST(PackLimitsTest, LargeStoredFilesStayWithinMemory)
{
    TempFolder temp;
    const MemoryBudget budget(temp.Path());
    const std::uint64_t large = 64 * MiB;
    constexpr std::int32_t directory = 4 + 25 * 281;
    WriteBytes(temp / "data.kiv",
               HandMadePack(24,
                            {{Padded("small.gif"), "", "", directory + 1, 1000},
                             {Padded("big.bin"), "", "", directory + 1001, static_cast<std::int32_t>(large)}},
                            PatternBytes(1000, 7)));
    AppendLarge(temp / "data.kiv", large, 1);
    AppendLarge(temp / "more.bin", large, 2);
    const std::string pack = Quoted(temp / "data.kiv");

    budget.Check(RunCliMeasured("pack extract " + pack + " BIG.BIN " + Quoted(temp / "out.bin")), "extract");
    EXPECT_TRUE(HoldsLarge(temp / "out.bin", 0, large, 1));

    budget.Check(RunCliMeasured("pack add " + pack + " " + Quoted(temp / "more.bin")), "add");
    EXPECT_EQ(fs::file_size(temp / "data.kiv"), directory + 1000 + 2 * large);
    EXPECT_TRUE(HoldsLarge(temp / "data.kiv", directory + 1000 + large, large, 2));

    budget.Check(RunCliMeasured("pack list " + pack + " --json"), "list");
    const CliRun list = RunCli("pack list " + pack);
    EXPECT_NE(list.output.find("3 of 25 entries used"), std::string::npos) << list.output;
}

// The largest directory, every name 255 characters long: adding to it when it
// is full (a rebuild), listing it and extracting from it stay within 64 MiB.
TEST(PackLimitsTest, TheLargestDirectoryStaysWithinMemory)
{
    TempFolder temp;
    const MemoryBudget budget(temp.Path());
    constexpr std::int32_t upperBound = 65'533; // full: the addition rebuilds it with one entry more
    std::vector<std::pair<std::string, Bytes>> files;
    for (std::int32_t i = 0; i <= upperBound; ++i) {
        std::string name = std::to_string(upperBound - i);
        name.resize(255, 'n');
        files.push_back({name, {static_cast<std::uint8_t>(i)}});
    }
    WriteBytes(temp / "data.kiv", PackOf(upperBound, files));
    files.clear();
    WriteBytes(temp / "new.gif", {7});
    const std::string pack = Quoted(temp / "data.kiv");

    budget.Check(RunCliMeasured("pack add " + pack + " " + Quoted(temp / "new.gif")), "add");
    budget.Check(RunCliMeasured("pack list " + pack + " --json"), "list");
    std::string last = "0";
    last.resize(255, 'n');
    budget.Check(RunCliMeasured("pack extract " + pack + " " + last + " " + Quoted(temp / "out")), "extract");
    EXPECT_EQ(ReadBytes(temp / "out"), Bytes{static_cast<std::uint8_t>(upperBound)});
    const CliRun list = RunCli("pack list " + pack);
    EXPECT_NE(list.output.find("65535 of 65535 entries used"), std::string::npos);
}

} // namespace
} // namespace tervale::test
