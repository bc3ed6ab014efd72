// LoadLevel + SaveLevel against the least a crash-safe save of the same pair
// must do: read both files, write each to a temporary, flush it, rename it
// over the old, and flush the folder. A raw read and write in place, which
// promises nothing after a crash, is measured too, for comparison.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "level/DatFormat.h"
#include "level/LevelFiles.h"
#include "shell/ProgramState.h"

namespace {

using namespace tervale;
namespace fs = std::filesystem;

// Three loops rewrite the same pair of files, a .DAT and a .HDR, each in a temporary folder of its
// own that is deleted with everything in it when the benchmark returns. MakePair fills the folder
// before timing starts. Every iteration then reads the pair and writes it back, so each one works
// on what the previous one left. The loops differ in how they write: in place, through flushed
// temporaries and renames, or through LoadLevel and SaveLevel.
class Folder {
public:
    Folder()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and the
        // folder's real name is in pattern only after the call.
        std::string pattern = (fs::temp_directory_path() / "tervale-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~Folder() { fs::remove_all(m_path); }
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes, bool flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
    // fsync waits until the system has passed the data to the storage device, which the timed
    // loops must pay for; the setup needs only readable files and leaves it out.
    if (flush) {
        ::fsync(fd);
    }
    ::close(fd);
}

// The caller supplies the size, so it must match what MakePair wrote.
std::vector<std::uint8_t> ReadFile(const fs::path& path, std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, bytes.data(), bytes.size()));
    ::close(fd);
    return bytes;
}

void MakePair(const fs::path& folder)
{
    std::vector<std::uint8_t> dat(level::dat::FileSize, 0);
    // Varied bytes in the heights, zeros after them: at i = 250 the two bytes are 250 and 1, at i
    // = 252 they are 1 and 0.
    for (std::size_t i = 0; i < level::dat::HeightsSize; i += 2) {
        dat[i] = static_cast<std::uint8_t>(i % 251);
        dat[i + 1] = static_cast<std::uint8_t>(i % 3);
    }
    WriteFile(folder / "levl2001.DAT", dat, false);
    std::vector<std::uint8_t> hdr(120, 0);
    const std::uint8_t owned[] = {0, 1, 2, 3, 1, 2, 4, 8};
    // Fills bytes 88 to 95 of the 120; the others stay zero.
    std::copy(std::begin(owned), std::end(owned), hdr.begin() + 88);
    WriteFile(folder / "levl2001.HDR", hdr, false);
}

void BM_RawReadWrite(benchmark::State& run)
{
    Folder folder;
    MakePair(folder.Path());
    const fs::path dat = folder.Path() / "levl2001.DAT";
    const fs::path hdr = folder.Path() / "levl2001.HDR";
    for (auto _ : run) {
        const auto datBytes = ReadFile(dat, level::dat::FileSize);
        const auto hdrBytes = ReadFile(hdr, 120);
        WriteFile(dat, datBytes, true);
        WriteFile(hdr, hdrBytes, true);
    }
}
BENCHMARK(BM_RawReadWrite)->Unit(benchmark::kMicrosecond);

// The durable minimum: after a crash at any moment each file is either
// wholly old or wholly new.
void BM_DurableReadWrite(benchmark::State& run)
{
    Folder folder;
    MakePair(folder.Path());
    const fs::path dat = folder.Path() / "levl2001.DAT";
    const fs::path hdr = folder.Path() / "levl2001.HDR";
    // The temporaries sit beside their targets because rename cannot move a file to another file
    // system.
    const fs::path datTemporary = folder.Path() / ".levl2001.DAT.new";
    const fs::path hdrTemporary = folder.Path() / ".levl2001.HDR.new";
    for (auto _ : run) {
        const auto datBytes = ReadFile(dat, level::dat::FileSize);
        const auto hdrBytes = ReadFile(hdr, 120);
        // Each temporary is flushed before its rename; otherwise a crash could leave the final
        // name on a file whose data never reached the disk.
        WriteFile(datTemporary, datBytes, true);
        WriteFile(hdrTemporary, hdrBytes, true);
        benchmark::DoNotOptimize(::rename(datTemporary.c_str(), dat.c_str()));
        benchmark::DoNotOptimize(::rename(hdrTemporary.c_str(), hdr.c_str()));
        // The renames change the folder, not the files, so the folder needs its own fsync. One
        // after both renames covers the two, and a directory can be opened only for reading.
        const int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(fd);
        ::close(fd);
    }
}
BENCHMARK(BM_DurableReadWrite)->Unit(benchmark::kMicrosecond);

void BM_LoadSave(benchmark::State& run)
{
    Folder folder;
    MakePair(folder.Path());
    // No extension here, unlike the paths in the other loops: one stem stands for both files.
    const std::string path = (folder.Path() / "levl2001").string();
    // Built once, so the loop times loading into an existing state and not constructing one.
    shell::ProgramState state;
    shell::SilentHost host;
    for (auto _ : run) {
        level::LoadLevel(path, state.Level, state.Map.Cache, host);
        if (!level::SaveLevel(path, state.Level, host).ok) {
            run.SkipWithError("save failed");
        }
    }
}
BENCHMARK(BM_LoadSave)->Unit(benchmark::kMicrosecond);

} // namespace
