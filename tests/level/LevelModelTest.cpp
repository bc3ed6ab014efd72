/*
 * Checks the data a level is made of, apart from its header: the height map, the object slots, the
 * texts for positions, and the reading of both tables from DAT bytes. Heights and slots are
 * addressed from 1, while the map's cells in memory start at 0. The last test ties the parts
 * together by reading a file that is cut short into tables that already hold data, so leftovers
 * would show.
 */
#include <gtest/gtest.h>

#include <array>

#include "level/DatFormat.h"
#include "level/Level.h"
#include "level/PositionText.h"

namespace tervale::level {
namespace {

TEST(HeightMapTest, ClampHeightsBringsEveryValueIntoRange)
{
    const struct {
        std::int16_t before;
        std::int16_t after;
    } cases[] = {{-5, 0}, {-32768, 0}, {0, 0}, {512, 512}, {1024, 1024}, {1025, 1024}, {32767, 1024}};
    // One map serves all the cases, as each of them overwrites the same height before clamping.
    // The range is 0 to 1024 with both ends allowed.
    HeightMap map;
    for (const auto& c : cases) {
        map.Heights(77, 9) = c.before;
        map.ClampHeights();
        EXPECT_EQ(map.Heights(77, 9), c.after) << c.before;
    }
}

TEST(HeightMapTest, XVariesFastestInMemory)
{
    HeightMap map;
    map.Heights(2, 1) = 11;
    map.Heights(1, 2) = 22;
    // The cell index is (y - 1) * 128 + (x - 1): (2, 1) gives 1 and (1, 2) gives 128.
    EXPECT_EQ(map.Cells()[1], 11);
    EXPECT_EQ(map.Cells()[128], 22);
}

TEST(ObjectTableTest, FreeAndShownSlotRules)
{
    // The owner does not keep a slot from being free, but a position does, even without a kind.
    // Being shown asks for more than not being free: a record with a position but no kind, or with
    // a kind but PosX 0, is neither free nor shown.
    const struct {
        const char* name;
        ObjectRecord record;
        bool free;
        bool shown;
    } cases[] = {
        {"all zero", ObjectRecord{}, true, false},
        {"zero kind and place, owner Green", ObjectRecord{.Player = 3}, true, false},
        {"only PosY set", ObjectRecord{.PosY = 5}, false, false},
        {"class and place without kind", ObjectRecord{.UnitId2 = 5, .PosY = 9, .PosX = 9}, false, false},
        {"PosX 0", ObjectRecord{.UnitId1 = 1, .UnitId2 = 5, .PosY = 9, .PosX = 0}, false, false},
        {"PosX 255", ObjectRecord{.UnitId1 = 1, .UnitId2 = 5, .PosY = 9, .PosX = 255}, false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.record.IsFree(), c.free) << c.name;
        EXPECT_EQ(c.record.IsShown(), c.shown) << c.name;
    }
}

TEST(ObjectTableTest, FirstFreeSlotIsTheLowestFreeOne)
{
    ObjectTable table;
    EXPECT_EQ(table.FirstFreeSlot(), 1);
    table.Record(1).PosY = 5;               // not free
    table.Record(2).Player = Player::Green; // free whatever its owner
    EXPECT_EQ(table.FirstFreeSlot(), 2);
    for (ObjectRecord& record : table) {
        record.UnitId1 = 1;
    }
    // Slots are numbered from 1, so 0 can mean that the table is full.
    EXPECT_EQ(table.FirstFreeSlot(), 0);
}

TEST(ObjectTableTest, PlayerCountIsOnePlusTheHighestOwnerOneToThree)
{
    // Blue alone gives 0, not 1, since owner 0 does not count. Red and Yellow give 2 + 1 = 3, and
    // values outside 1 to 3, such as Nature or 200, are passed over.
    const struct {
        std::vector<std::uint8_t> owners;
        int expected;
    } cases[] = {
        {{}, 0},
        {{Player::Blue, Player::Nature}, 0},
        {{Player::Red}, 2},
        {{Player::Yellow, Player::Red}, 3},
        {{Player::Nature, Player::Green}, 4},
        {{7, 200}, 0},
    };
    for (const auto& c : cases) {
        ObjectTable table;
        int slot = 500;
        for (const std::uint8_t owner : c.owners) {
            table.Record(slot++).Player = owner; // free slots count too
        }
        EXPECT_EQ(PlayerCount(table), c.expected);
    }
}

TEST(ObjectRecordTest, FileFormKeepsFieldOrderAndExtraData)
{
    std::array<std::uint8_t, ObjectRecord::FileSize> bytes{};
    // Byte i holds i + 1, so a field's value tells its offset: Player reads 3 from offset 2, and
    // ExtraData[45] reads 55 from offset 54.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i + 1);
    }
    const ObjectRecord record = ObjectRecord::Decode(bytes);
    EXPECT_EQ(record.UnitId1, 1);
    EXPECT_EQ(record.Player, 3);
    EXPECT_EQ(record.PosY, 5);
    EXPECT_EQ(record.PosX, 7);
    EXPECT_EQ(record.Direction, 9);
    EXPECT_EQ(record.ExtraData[45], 55);
    std::array<std::uint8_t, ObjectRecord::FileSize> again{};
    record.Encode(again);
    // The bytes between the checked fields must survive as well, or saving would change objects
    // nobody edited.
    EXPECT_EQ(again, bytes);
}

// Positions and moves as users read them, in cells; the halves below one
// cell keep their sign.
TEST(PositionTextTest, PositionsAndOffsetsAreShownInCells)
{
    // A cell is two units, and positions count from 1: 23 units are 11.5 cells as an offset and
    // 12.5 as a position. Negative units have no position here, hence the nullptr.
    const struct {
        int units;
        const char* position;
        const char* offset;
    } cases[] = {{0, "1", "0"},         {1, "1.5", "0.5"},     {2, "2", "1"},
                 {23, "12.5", "11.5"},  {254, "128", "127"},   {255, "128.5", "127.5"},
                 {-1, nullptr, "-0.5"}, {-3, nullptr, "-1.5"}, {-254, nullptr, "-127"}};
    for (const auto& c : cases) {
        if (c.position != nullptr) {
            EXPECT_EQ(PositionText(c.units), c.position) << c.units;
        }
        EXPECT_EQ(OffsetText(c.units), c.offset) << c.units;
    }
}

TEST(DatFormatTest, ShortFileLeavesTheRestZeroAndSlotsCleared)
{
    // The 60 bytes after the heights hold record 1 and only the start of record 2, which ends
    // before its PosX.
    std::vector<std::uint8_t> bytes(dat::ObjectsOffset + 60, 0x11);
    HeightMap map;
    map.Fill(500);
    ObjectTable objects;
    objects.Record(900).UnitId1 = 4;
    dat::ReadHeights(bytes, map);
    dat::ReadObjects(bytes, objects);
    // Two 0x11 bytes make one height. The value is far above 1024, so reading does not clamp.
    EXPECT_EQ(map.Heights(128, 128), 0x1111);
    EXPECT_EQ(objects.Record(1).UnitId1, 0x11);
    EXPECT_EQ(objects.Record(2).UnitId1, 0x11); // the cut-off record takes the bytes that are there
    EXPECT_EQ(objects.Record(2).PosX, 0);
    EXPECT_EQ(objects.Record(900).UnitId1, 0);

    dat::ReadHeights(std::span<const std::uint8_t>(bytes.data(), 100), map);
    // 100 bytes are 50 heights, and they fill (1, 1) to (1, 50): in the file y varies fastest,
    // unlike in memory. The height at (1, 51) still held 0x1111 from the first read and must go
    // back to 0.
    EXPECT_EQ(map.Heights(1, 50), 0x1111);
    EXPECT_EQ(map.Heights(1, 51), 0);
}

} // namespace
} // namespace tervale::level
