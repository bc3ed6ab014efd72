// Heightmap import and export against libpng's own decoding and encoding of
// the same pictures.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include <png.h>
#include <unistd.h>

#include "files/SafeWrite.h"
#include "heightmap/HeightmapExport.h"
#include "heightmap/HeightmapImport.h"
#include "heightmap/PngCodec.h"

namespace {

using namespace tervale;

// Two pairs of timed loops, each setting this program's PNG code beside bare libpng calls. The
// import pair shares one temporary file, which the first benchmark to ask for it creates and which
// goes at program exit; each iteration opens and decodes that file afresh. The export pair encodes
// the samples of one generated height map into memory and touches no disk. Pictures, row pointers
// and byte packing are prepared before the loops, so only decoding or encoding is timed. Both
// sides of a pair must keep the same size and bit depth, or their ratio means nothing.
constexpr int Side = 1024;

// A 1024 × 1024 16-bit terrain-like picture (rolling hills with fine grain),
// written once for the run and removed at its end.
class BigPicture {
public:
    // The process id in the name keeps two runs at the same time from overwriting or deleting each
    // other's picture.
    BigPicture()
        : m_path(std::filesystem::temp_directory_path() /
                 ("tervale-bench-heightmap-" + std::to_string(::getpid()) + ".png"))
    {
        std::vector<std::uint16_t> samples(static_cast<std::size_t>(Side) * Side);
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                const double hills = std::sin(x * 0.013) * std::cos(y * 0.021) + 0.5 * std::sin((x + y) * 0.004);
                const auto grain = static_cast<double>((x * 7919 + y * 104729) % 97);
                // hills stays within -1.5 to 1.5 and grain within 0 to 96, so a sample lies
                // between 32768 - 27000 = 5768 and 32768 + 27000 + 1920 = 61688. The clamp keeps
                // the cast in range should the amplitudes be raised.
                samples[static_cast<std::size_t>(y * Side + x)] =
                    static_cast<std::uint16_t>(std::clamp(32768.0 + 18000.0 * hills + grain * 20.0, 0.0, 65535.0));
            }
        }
        const std::vector<std::uint8_t> png = heightmap::EncodeGreyPng(samples, Side, Side, 16);
        files::WriteWholeFile(m_path, png);
    }
    ~BigPicture()
    {
        // The overload taking an error code does not throw on a failed removal, which in a
        // destructor would end the program.
        std::error_code error;
        std::filesystem::remove(m_path, error);
    }
    // A copy would delete the file while the other object still hands out its path.
    BigPicture(const BigPicture&) = delete;
    BigPicture& operator=(const BigPicture&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

const BigPicture& Picture()
{
    // Built on the first call and destroyed at normal exit. Callers ask for it before their loop,
    // so making the picture is never timed.
    static const BigPicture picture;
    return picture;
}

void BM_HeightmapImport(benchmark::State& run)
{
    const std::filesystem::path& path = Picture().Path();
    for (auto _ : run) {
        const heightmap::ImportedHeights imported = heightmap::ReadHeightmap(path, heightmap::HeightmapFormat::Png);
        if (!imported.ok) {
            run.SkipWithError(imported.error.c_str());
            return;
        }
        benchmark::DoNotOptimize(imported.Heights.data());
    }
}
BENCHMARK(BM_HeightmapImport)->Unit(benchmark::kMillisecond);

// The floor: libpng reading the same file into memory, with nothing done to the samples.
void BM_HeightmapImportFloor(benchmark::State& run)
{
    const std::string path = Picture().Path().string();
    // Two bytes a sample, so row y starts at byte y * 2048. The buffer is never resized, which
    // keeps the row pointers valid for every iteration.
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(Side) * Side * 2);
    std::vector<png_bytep> rows(Side);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = pixels.data() + y * Side * 2;
    }
    for (auto _ : run) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        // With no error handler given, libpng reports a failure by jumping back here, so this must
        // come before the calls that read. png and info are set earlier and not changed in
        // between, so they still hold their values after the jump.
        if (setjmp(png_jmpbuf(png)) != 0) {
            png_destroy_read_struct(&png, &info, nullptr);
            std::fclose(file);
            run.SkipWithError("libpng failed");
            return;
        }
        png_init_io(png, file);
        png_read_info(png, info);
        // No byte swap is requested, so the samples stay high byte first, as PNG stores them.
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_HeightmapImportFloor)->Unit(benchmark::kMillisecond);

level::HeightMap Terrain()
{
    level::HeightMap map;
    for (int y = 1; y <= level::HeightMap::Size; ++y) {
        for (int x = 1; x <= level::HeightMap::Size; ++x) {
            // Coordinates count from 1 and heights run from -40 to 1059. At (1, 1) the height is
            // 48 - 40 = 8; at (30, 1) the sum 1121 wraps to 21 and gives -19, so negative heights
            // are exported too.
            map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 11) % 1100 - 40);
        }
    }
    return map;
}

void BM_HeightmapExport(benchmark::State& run)
{
    const level::HeightMap map = Terrain();
    for (auto _ : run) {
        const std::vector<std::uint8_t> png = heightmap::EncodeHeightmap(map, heightmap::HeightmapFormat::Png, 16);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_HeightmapExport);

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    // libpng hands over the encoded picture in pieces, and the pointer given to png_set_write_fn
    // leads back to the vector that collects them in order.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passing null instead would select libpng's default flush, which takes the io pointer for a
// FILE*; here it points to a vector.
void NoFlush(png_structp /*png*/)
{
}

// The floor: libpng encoding the same 128 × 128 16-bit samples, already in
// its byte order, into memory.
void BM_HeightmapExportFloor(benchmark::State& run)
{
    const std::vector<std::uint16_t> samples = heightmap::HeightSamples(Terrain(), 16);
    std::vector<std::uint8_t> packed(samples.size() * 2);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // High byte first, as PNG wants it: 0x1234 becomes 0x12, 0x34.
        packed[2 * i] = static_cast<std::uint8_t>(samples[i] >> 8U);
        packed[2 * i + 1] = static_cast<std::uint8_t>(samples[i] & 0xFFU);
    }
    std::vector<png_bytep> rows(level::HeightMap::Size);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = packed.data() + y * level::HeightMap::Size * 2;
    }
    for (auto _ : run) {
        // A new vector each time, so its growth is part of the measured cost.
        std::vector<std::uint8_t> out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png)) != 0) {
            png_destroy_write_struct(&png, &info);
            run.SkipWithError("libpng failed");
            return;
        }
        png_set_write_fn(png, &out, AppendBytes, NoFlush);
        png_set_IHDR(png, info, level::HeightMap::Size, level::HeightMap::Size, 16, PNG_COLOR_TYPE_GRAY,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        // png_write_png takes the rows from info, so they must be set before it; the identity
        // transform then writes the packed bytes in the order they have.
        png_set_rows(png, info, rows.data());
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        png_destroy_write_struct(&png, &info);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_HeightmapExportFloor);

} // namespace
