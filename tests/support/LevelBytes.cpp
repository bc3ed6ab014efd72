/*
 * Builds level data and header bytes for tests by filling a buffer with a pattern and then
 * overwriting chosen fields at fixed offsets. SampleDat and SampleHdr belong together: the
 * header's player count has to match the owners found in the object slots.
 */
#include "LevelBytes.h"

#include "TempFolder.h"

namespace tervale::test {

void PutHeight(std::vector<std::uint8_t>& dat, int x, int y, std::int16_t height)
{
    // Coordinates start at 1 and y runs fastest, so x=2, y=3 lands at (128 + 2) * 2 = 260. A y
    // above 128 would silently hit the next x.
    const std::size_t offset = (static_cast<std::size_t>(x - 1) * 128 + static_cast<std::size_t>(y - 1)) * 2;
    const auto value = static_cast<std::uint16_t>(height);
    dat.at(offset) = static_cast<std::uint8_t>(value & 0xFFU);
    dat.at(offset + 1) = static_cast<std::uint8_t>(value >> 8U);
}

void PutRecord(std::vector<std::uint8_t>& dat, int slot, const level::ObjectRecord& record)
{
    // Slots start at 1 and take 55 bytes each, so slot 3 begins at 81987 + 110 = 82097. In the
    // record, Y comes before X and each fine position before its coarse one.
    const std::size_t offset = 81987 + static_cast<std::size_t>(slot - 1) * 55;
    const std::uint8_t fields[] = {record.UnitId1,  record.UnitId2, record.Player, record.PosYFine, record.PosY,
                                   record.PosXFine, record.PosX,    record.Field7, record.Direction};
    for (std::size_t i = 0; i < 9; ++i) {
        dat.at(offset + i) = fields[i];
    }
    for (std::size_t i = 0; i < record.ExtraData.size(); ++i) {
        dat.at(offset + 9 + i) = record.ExtraData[i];
    }
}

std::vector<std::uint8_t> SampleDat()
{
    std::vector<std::uint8_t> dat = PatternBytes(level::dat::FileSize, 17);
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            // Heights stay within 0 to 1024, and the unequal factors expose swapped axes: (1, 2)
            // gives 33, (2, 1) gives 27.
            PutHeight(dat, x, y, static_cast<std::int16_t>((x * 7 + y * 13) % 1025));
        }
    }
    // Slots keep their pattern bytes (players included); slot 3 is owned by
    // Green so the player count is 4 whatever the pattern gives elsewhere.
    level::ObjectRecord green;
    green.UnitId1 = 2;
    green.UnitId2 = 1;
    green.Player = level::Player::Green;
    green.PosX = 40;
    green.PosY = 50;
    green.Field7 = 9;
    green.ExtraData.fill(0x5A);
    PutRecord(dat, 3, green);
    return dat;
}

std::vector<std::uint8_t> SampleHdr(std::size_t size)
{
    std::vector<std::uint8_t> hdr = PatternBytes(size, 99);
    // Player count 4 (slot 3 is Green); scripts 7, 0, 255; Blue and Red allied.
    const std::uint8_t owned[] = {4, 7, 0, 255, 3, 3, 4, 8};
    for (std::size_t i = 0; i < 8; ++i) {
        // Fills bytes 88 to 95, so a size below 96 makes at() throw.
        hdr.at(88 + i) = owned[i];
    }
    return hdr;
}

} // namespace tervale::test
