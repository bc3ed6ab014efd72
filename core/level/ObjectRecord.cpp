/*
 * Converts an object record to and from its 55 file bytes. Encode takes its field order from
 * Fields and Decode from SetFields, so the two lists must change together, or a record would not
 * survive a load and save.
 */
#include "level/ObjectRecord.h"

#include <algorithm>

namespace tervale::level {

void ObjectRecord::SetFields(const FieldBytes& fields)
{
    UnitId1 = fields[0];
    UnitId2 = fields[1];
    Player = fields[2];
    PosYFine = fields[3];
    PosY = fields[4];
    PosXFine = fields[5];
    PosX = fields[6];
    Field7 = fields[7];
    Direction = fields[8];
}

void ObjectRecord::Encode(std::span<std::uint8_t, FileSize> out) const
{
    const FieldBytes fields = Fields();
    std::copy(fields.begin(), fields.end(), out.begin());
    // ExtraData follows the nine fields, filling bytes 9 to 54.
    std::copy(ExtraData.begin(), ExtraData.end(), out.begin() + FieldCount);
}

ObjectRecord ObjectRecord::Decode(std::span<const std::uint8_t, FileSize> in)
{
    ObjectRecord record;
    FieldBytes fields{};
    std::copy(in.begin(), in.begin() + FieldCount, fields.begin());
    record.SetFields(fields);
    std::copy(in.begin() + FieldCount, in.end(), record.ExtraData.begin());
    return record;
}

} // namespace tervale::level
