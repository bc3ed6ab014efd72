// Adding one file to a pack of 5000 stored files, with and without the
// rebuild a full directory needs, against copying that pack's bytes to a new
// file. Every side reads the whole pack and writes it back flushed to disk.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pack/FileEngine.h"
#include "pack/PackImage.h"

namespace {

using namespace tervale;
namespace fs = std::filesystem;

constexpr int StoredFiles = 5000;
constexpr std::size_t StoredSize = 1024;

class PackFolder {
public:
    PackFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tervale-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~PackFolder() { fs::remove_all(m_path); }
    PackFolder(const PackFolder&) = delete;
    PackFolder& operator=(const PackFolder&) = delete;
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    ::fstat(fd, &info);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) {
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    return bytes;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes, bool flush)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) {
            break;
        }
        done += static_cast<std::size_t>(put);
    }
    if (flush) {
        ::fsync(fd);
    }
    ::close(fd);
}

// 5000 stored files of 1 KiB in descending name order, so that a rebuild
// moves every one; the directory is full, or has room for five more.
std::vector<std::uint8_t> MakePack(bool full)
{
    pack::PackImage image = pack::EmptyPack(full ? StoredFiles - 1 : StoredFiles + 4);
    std::vector<std::uint8_t> data(StoredSize);
    for (int i = StoredFiles; i > 0; --i) {
        std::fill(data.begin(), data.end(), static_cast<std::uint8_t>(i));
        pack::StoreFile(image, "picture" + std::to_string(i) + ".gif", data, {2025, 1, 1, 0, 0, 0});
    }
    pack::WriteDirectory(image);
    return image.bytes;
}

void BM_PackCopy(benchmark::State& run)
{
    PackFolder folder;
    WriteFile(folder / "data.kiv", MakePack(true), false);
    for (auto _ : run) {
        WriteFile(folder / "copy.kiv", ReadFile(folder / "data.kiv"), true);
    }
}
BENCHMARK(BM_PackCopy)->Unit(benchmark::kMillisecond);

void AddOneFile(benchmark::State& run, bool full)
{
    PackFolder folder;
    const std::vector<std::uint8_t> original = MakePack(full);
    WriteFile(folder / "new.gif", std::vector<std::uint8_t>(StoredSize, 7), false);
    pack::FileEngine engine;
    for (auto _ : run) {
        run.PauseTiming();
        WriteFile(folder / "data.kiv", original, true); // no writing back of it left for the timed part
        run.ResumeTiming();
        if (!engine.AddFile(folder / "data.kiv", folder / "new.gif", "new.gif").Ok()) {
            run.SkipWithError("the addition failed");
            break;
        }
    }
}

void BM_PackAddToFull(benchmark::State& run)
{
    AddOneFile(run, true);
}
BENCHMARK(BM_PackAddToFull)->Unit(benchmark::kMillisecond);

void BM_PackAddWithRoom(benchmark::State& run)
{
    AddOneFile(run, false);
}
BENCHMARK(BM_PackAddWithRoom)->Unit(benchmark::kMillisecond);

} // namespace
