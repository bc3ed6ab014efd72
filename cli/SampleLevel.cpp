/*
 * Fills a level from one seeded random source: heights first, then trees, then each player's
 * people. The heights must be finished before the trees, which are placed by looking them up.
 * Adding, removing or reordering a draw changes what later draws give for the same seed.
 */
#include "SampleLevel.h"

#include <algorithm>
#include <cmath>

#include "shell/RandomSource.h"

namespace tervale::cli {

void MakeSampleLevel(level::Level& level, std::uint64_t seed)
{
    shell::RandomSource random(seed);
    constexpr int IslandCount = 9;
    double centreX[IslandCount];
    double centreY[IslandCount];
    double radius[IslandCount];
    for (int i = 0; i < IslandCount; ++i) {
        centreX[i] = 8.0 + random.Next() * 112.0;
        centreY[i] = 8.0 + random.Next() * 112.0;
        radius[i] = 8.0 + random.Next() * 18.0;
    }
    for (int x = 1; x <= level::HeightMap::Size; ++x) {
        for (int y = 1; y <= level::HeightMap::Size; ++y) {
            double height = 0.0;
            for (int i = 0; i < IslandCount; ++i) {
                const double dx = x - centreX[i];
                const double dy = y - centreY[i];
                // Each island is a bell-shaped hill and overlapping ones add up. It gives 700 at
                // its centre and about 425 one radius away.
                height += 700.0 * std::exp(-(dx * dx + dy * dy) / (2.0 * radius[i] * radius[i]));
            }
            // Away from the islands the ripple reaches at most 20, so taking off 60 leaves a
            // negative height that the clamp turns into 0.
            height += 20.0 * std::sin(x * 0.4) * std::cos(y * 0.3) - 60.0;
            level.Map.Heights(x, y) = static_cast<std::int16_t>(std::clamp(height, 0.0, 1024.0));
        }
    }
    level.Objects.Clear();
    int slot = 1;
    // The limit on tries ends the loop even when too little ground is high enough for 600 trees.
    for (int tries = 0; tries < 4000 && slot <= 600; ++tries) {
        const auto posX = static_cast<std::uint8_t>(2 + random.NextInt(252));
        const auto posY = static_cast<std::uint8_t>(2 + random.NextInt(252));
        // Positions run two to a cell from 0 while cells count from 1, so position 100 lies in
        // cell 51.
        if (level.Map.Heights(posX / 2 + 1, posY / 2 + 1) < 150) {
            continue;
        }
        level::ObjectRecord& tree = level.Objects.Record(slot++);
        tree.UnitId1 = static_cast<std::uint8_t>(1 + random.NextInt(6));
        tree.UnitId2 = 5;
        tree.Player = level::Player::Nature;
        tree.PosX = posX;
        tree.PosY = posY;
        tree.Direction = 1;
    }
    for (int player = 0; player < 4; ++player) {
        const int island = player % IslandCount;
        for (int member = 0; member < 6 && slot <= level::ObjectTable::SlotCount; ++member) {
            level::ObjectRecord& person = level.Objects.Record(slot++);
            person.UnitId1 = static_cast<std::uint8_t>(member == 0 ? 7 : 2);
            person.UnitId2 = 1;
            person.Player = static_cast<std::uint8_t>(player);
            person.PosX = static_cast<std::uint8_t>(std::clamp(centreX[island] * 2.0 + member * 2.0, 2.0, 254.0));
            person.PosY = static_cast<std::uint8_t>(std::clamp(centreY[island] * 2.0, 2.0, 254.0));
            person.Direction = 1;
        }
    }
}

} // namespace tervale::cli
