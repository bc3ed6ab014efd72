/*
 * Checks the heightmap writer by round trip and sample by sample. Random maps are encoded, written
 * to a temporary folder and read back by the importer, which must return the same heights cell for
 * cell. The other tests decode the encoded bytes straight from memory: one pins the PNG samples
 * for chosen heights and the map's orientation, the other ties the raw words to the 16-bit PNG's
 * samples.
 */
#include <gtest/gtest.h>

#include <random>

#include "TempFolder.h"
#include "TestPng.h"
#include "files/SafeWrite.h"
#include "heightmap/HeightmapExport.h"
#include "heightmap/HeightmapImport.h"

namespace tervale::heightmap {
namespace {

using level::HeightMap;

// A level's terrain of random heights in 0..1024, the two ends included.
HeightMap RandomTerrain(std::uint32_t seed)
{
    std::mt19937 engine(seed);
    std::uniform_int_distribution<int> height(0, 1024);
    HeightMap map;
    for (std::int16_t& cell : map.Cells()) {
        cell = static_cast<std::int16_t>(height(engine));
    }
    // Set by hand so that both ends of the range and its middle occur whatever the seed draws.
    map.Heights(1, 1) = 0;
    map.Heights(128, 128) = 1024;
    map.Heights(64, 3) = 512;
    return map;
}

std::vector<std::int16_t> CellsOf(const HeightMap& map)
{
    return {map.Cells().begin(), map.Cells().end()};
}

TEST(HeightmapExportTest, SixteenBitAndRawFilesImportBackToTheSameHeights)
{
    test::TempFolder temp;
    for (const std::uint32_t seed : {1U, 2U, 3U}) {
        const HeightMap map = RandomTerrain(seed);
        for (const auto& [name, format] :
             {std::pair{"out.png", HeightmapFormat::Png}, std::pair{"out.r16", HeightmapFormat::Raw}}) {
            // A depth of 8 could not pass here, as heights 1 and 2 both become sample 0. At 16
            // bits neighbouring heights lie about 64 samples apart, so rounding is undone on
            // import.
            ASSERT_EQ(files::WriteWholeFile(temp / name, EncodeHeightmap(map, format)), "");
            const ImportedHeights imported = ReadHeightmap(temp / name, FormatFromName(temp / name));
            ASSERT_TRUE(imported.ok) << imported.error;
            EXPECT_FALSE(imported.Resampled);
            EXPECT_EQ(imported.Heights, CellsOf(map)) << name << " seed " << seed;
        }
    }
}

TEST(HeightmapExportTest, SamplesFollowTheValueMappingAndTheMapsOrientation)
{
    // A sample is height × 65535 / 1024, or × 255 / 1024, rounded to nearest: 512 gives 32767.5,
    // so 32768, and 127.5, so 128. Heights outside 0..1024 take the sample of the nearer end.
    const struct {
        int height;
        unsigned eight;
        unsigned sixteen;
    } cases[] = {
        {0, 0, 0},         {1, 0, 64},         {2, 0, 128},        {3, 1, 192}, {511, 127, 32704},
        {512, 128, 32768}, {1023, 255, 65471}, {1024, 255, 65535}, {-40, 0, 0}, {3000, 255, 65535},
    };
    for (const auto& c : cases) {
        HeightMap map;
        map.Heights(3, 1) = static_cast<std::int16_t>(c.height); // column 3, row 1: the third sample
        for (const int bits : {8, 16}) {
            int width = 0;
            int height = 0;
            int depth = 0;
            const std::vector<std::uint16_t> samples =
                test::ReadGreyPng(EncodeHeightmap(map, HeightmapFormat::Png, bits), width, height, depth);
            ASSERT_EQ(width, 128);
            ASSERT_EQ(height, 128);
            ASSERT_EQ(depth, bits);
            ASSERT_EQ(samples.size(), 128U * 128U);
            EXPECT_EQ(samples[2], bits == 8 ? c.eight : c.sixteen) << c.height << " at " << bits << " bits";
            // A transposed picture would put the height here, at index 2 × 128 + 0, instead of at
            // 0 × 128 + 2.
            EXPECT_EQ(samples[128 * 2], 0U); // column 1, row 3
        }
    }
}

TEST(HeightmapExportTest, RawWordsAreThePngsSamplesLittleEndian)
{
    const HeightMap map = RandomTerrain(7);
    int width = 0;
    int height = 0;
    int bits = 0;
    const std::vector<std::uint16_t> png =
        test::ReadGreyPng(EncodeHeightmap(map, HeightmapFormat::Png, 16), width, height, bits);
    const std::vector<std::uint8_t> raw = EncodeHeightmap(map, HeightmapFormat::Raw);
    ASSERT_EQ(raw.size(), 2U * 128U * 128U);
    ASSERT_EQ(png.size(), 128U * 128U);
    for (std::size_t i = 0; i < png.size(); ++i) {
        ASSERT_EQ(raw[2 * i] | raw[2 * i + 1] << 8, png[i]) << "sample " << i;
    }
}

} // namespace
} // namespace tervale::heightmap
