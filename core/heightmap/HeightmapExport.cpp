/*
 * Turns a height map into the bytes of a heightmap file, without writing the file itself.
 * HeightSamples scales the heights to the full range of the chosen depth, and EncodeHeightmap
 * either splits those samples into bytes or hands them to the PNG encoder.
 */
#include "heightmap/HeightmapExport.h"

#include <algorithm>

#include "files/SafeWrite.h"
#include "heightmap/PngCodec.h"

namespace tervale::heightmap {

std::vector<std::uint16_t> HeightSamples(const level::HeightMap& map, int bits)
{
    const std::uint32_t maxValue = bits == 8 ? 255U : 65535U;
    constexpr auto top = static_cast<std::uint32_t>(level::HeightMap::MaxHeight);
    std::vector<std::uint16_t> samples(level::HeightMap::CellCount);
    const auto cells = map.Cells();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Clamping first keeps the scaled value within the depth and the product within 32 bits.
        // At 8 bits, h = 512 gives (512 × 255 + 512) / 1024 = 128.
        const auto h = static_cast<std::uint32_t>(std::clamp<int>(cells[i], 0, level::HeightMap::MaxHeight));
        // round(h × m / 1024) in whole numbers, a half (h = 512) rounded up.
        samples[i] = static_cast<std::uint16_t>((h * maxValue + top / 2) / top);
    }
    return samples;
}

std::vector<std::uint8_t> EncodeHeightmap(const level::HeightMap& map, HeightmapFormat format, int bits)
{
    if (format == HeightmapFormat::Raw) {
        const std::vector<std::uint16_t> samples = HeightSamples(map, 16);
        std::vector<std::uint8_t> bytes(samples.size() * 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Low byte first: a sample of 0x1234 is stored as 0x34, 0x12.
            bytes[2 * i] = static_cast<std::uint8_t>(samples[i] & 0xFFU);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(samples[i] >> 8U);
        }
        return bytes;
    }
    return EncodeGreyPng(HeightSamples(map, bits), level::HeightMap::Size, level::HeightMap::Size, bits);
}

} // namespace tervale::heightmap
