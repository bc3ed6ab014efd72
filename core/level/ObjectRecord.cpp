#include "level/ObjectRecord.h"

#include <algorithm>

namespace tervale::level {

void ObjectRecord::Encode(std::span<std::uint8_t, FileSize> out) const
{
    const std::uint8_t fields[] = {UnitId1, UnitId2, Player, PosYFine, PosY, PosXFine, PosX, Field7, Direction};
    std::copy(std::begin(fields), std::end(fields), out.begin());
    std::copy(ExtraData.begin(), ExtraData.end(), out.begin() + 9);
}

ObjectRecord ObjectRecord::Decode(std::span<const std::uint8_t, FileSize> in)
{
    ObjectRecord record;
    record.UnitId1 = in[0];
    record.UnitId2 = in[1];
    record.Player = in[2];
    record.PosYFine = in[3];
    record.PosY = in[4];
    record.PosXFine = in[5];
    record.PosX = in[6];
    record.Field7 = in[7];
    record.Direction = in[8];
    std::copy(in.begin() + 9, in.end(), record.ExtraData.begin());
    return record;
}

} // namespace tervale::level
