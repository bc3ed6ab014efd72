// The heightmap reader: the input is written to a file and read as a PNG and
// as a raw heightmap, at the full and at a lower maximum height.
//
// Properties: a file is either read whole or refused with a message naming it
// and no heights; read heights are 128 × 128 and lie in 0..maximum; a file
// read at the full maximum and at a lower one gives the same size and depth.

#include "FuzzSupport.h"
#include "heightmap/HeightmapImport.h"

namespace {

using namespace tervale;
using fuzz::Require;

void Check(const std::filesystem::path& file, heightmap::HeightmapFormat format)
{
    const heightmap::ImportedHeights full = heightmap::ReadHeightmap(file, format, 1024);
    const heightmap::ImportedHeights low = heightmap::ReadHeightmap(file, format, 300);
    Require(full.ok == low.ok, "the maximum height does not decide whether a file is read");
    for (const auto* read : {&full, &low}) {
        if (!read->ok) {
            Require(read->Heights.empty(), "a refused file gives no heights");
            Require(read->error.find(file.string()) != std::string::npos, "a refusal names the file");
            continue;
        }
        Require(read->Heights.size() == level::HeightMap::CellCount, "a read file gives every height");
        const int top = read == &full ? 1024 : 300;
        for (const std::int16_t height : read->Heights) {
            Require(height >= 0 && height <= top, "heights lie in 0..maximum");
        }
        Require(read->Width >= 1 && read->Width <= heightmap::MaxPictureSide && read->Height >= 1 &&
                    read->Height <= heightmap::MaxPictureSide,
                "a read picture's size is within the limits");
    }
    if (full.ok) {
        Require(full.Width == low.Width && full.Height == low.Height && full.Bits == low.Bits,
                "the same file reads as the same picture");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ClearScratch();
    const std::filesystem::path file = fuzz::Scratch() / "heightmap";
    fuzz::WriteAll(file, {data, size});
    Check(file, heightmap::HeightmapFormat::Png);
    Check(file, heightmap::HeightmapFormat::Raw);
    return 0;
}
