#include "mapview/MarkerPainter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace tervale::mapview {
namespace {

// c × 0.9 rounded halves to even, in whole numbers: 9c / 10 with the remainder
// deciding, which gives the same result as the product in double precision.
constexpr std::uint8_t NineTenths(unsigned component)
{
    const unsigned scaled = component * 9;
    unsigned quotient = scaled / 10;
    const unsigned remainder = scaled % 10;
    if (remainder > 5 || (remainder == 5 && quotient % 2 == 1)) {
        ++quotient;
    }
    return static_cast<std::uint8_t>(quotient);
}

constexpr std::array<std::uint8_t, 256> EdgeTable = [] {
    std::array<std::uint8_t, 256> table{};
    for (unsigned c = 0; c < table.size(); ++c) {
        table[c] = NineTenths(c);
    }
    return table;
}();

// Each component times 0.9, rounded halves to even.
constexpr Colour EdgeOf(Colour centre)
{
    return Rgb(EdgeTable[Red(centre)], EdgeTable[Green(centre)], EdgeTable[Blue(centre)]);
}

// The looks a marker can have, as MarkerColour and the corners give them: by
// owner, then selected, then hovered. The map picture's painter picks one
// from a table rather than working the colours out for every marker.
enum Look : std::uint8_t {
    Grey,
    BlueLook,
    RedLook,
    YellowLook,
    GreenLook,
    NatureLook,
    SelectedLook,
    HoveredLook,
    Looks
};

struct LookPixels {
    Colour centre;
    Colour edge;
    Colour corner;
    std::uint32_t centrePixel;
    std::uint32_t edgePixel;
    std::uint32_t cornerPixel;
};

constexpr LookPixels MakeLook(Colour centre, Colour corner)
{
    const Colour edge = EdgeOf(centre);
    return {centre, edge, corner, MapImage::ToPixel(centre), MapImage::ToPixel(edge), MapImage::ToPixel(corner)};
}

constexpr std::array<LookPixels, Looks> LookTable = {MakeLook(Rgb(187, 187, 187), 0),
                                                     MakeLook(Rgb(0, 0, 255), 0),
                                                     MakeLook(Rgb(255, 0, 0), 0),
                                                     MakeLook(Rgb(255, 255, 0), 0),
                                                     MakeLook(Rgb(0, 255, 0), 0),
                                                     MakeLook(Rgb(128, 128, 128), 0),
                                                     MakeLook(Rgb(255, 255, 255), Rgb(255, 255, 255)),
                                                     MakeLook(Rgb(255, 200, 200), Rgb(255, 128, 255))};

constexpr std::array<std::uint8_t, 256> OwnerLooks = [] {
    std::array<std::uint8_t, 256> looks{};
    looks[level::Player::Red] = RedLook;
    looks[level::Player::Yellow] = YellowLook;
    looks[level::Player::Green] = GreenLook;
    looks[level::Player::Nature] = NatureLook;
    return looks;
}();

// The look of a shown object's marker, picked with as few branches as the
// compiler can manage, as the owners of neighbouring slots follow no pattern.
const LookPixels& LookOf(const level::ObjectRecord& record, int slot, const MapState& state)
{
    std::uint8_t look = OwnerLooks[record.Player];
    // Blue's own kinds are blue; its others stay grey. The tests are taken
    // with & rather than &&, so that they cost no branches.
    const bool blueOwn = (record.Player == level::Player::Blue) & (record.UnitId2 < 3) & (record.UnitId1 < 20);
    look = blueOwn ? static_cast<std::uint8_t>(BlueLook) : look;
    const bool selected = (slot == state.SelectedObject) | state.SelectedObjects.Contains(slot);
    look = selected ? static_cast<std::uint8_t>(SelectedLook) : look;
    look = slot == state.HoverObject ? static_cast<std::uint8_t>(HoveredLook) : look;
    return LookTable[look];
}

// A record's first eight bytes as one word.
std::uint64_t FirstWord(const level::ObjectRecord& record)
{
    std::uint64_t word = 0;
    std::memcpy(&word, &record, sizeof word);
    return word;
}

// Whether a record is shown (ObjectRecord::IsShown: its UnitId1, UnitId2,
// PosY and PosX, bytes 0, 1, 4 and 6, all non-zero), from its first eight
// bytes at once: each byte's top bit is set when the byte is not zero.
bool Shown(const level::ObjectRecord& record)
{
    static_assert(offsetof(level::ObjectRecord, PosY) == 4 && offsetof(level::ObjectRecord, PosX) == 6);
    const std::uint64_t word = FirstWord(record);
    constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t tops = 0x0080008000008080ULL;
    return ((((word & low7) + low7) | word) & tops) == tops;
}

// Calls paint(x, y, look) for every shown object, slot 1 first, with its
// marker's centre pixel.
template <typename Paint>
void ForEachMarker(const level::ObjectTable& objects, const MapState& state, Paint paint)
{
    for (int slot = 1; slot <= level::ObjectTable::SlotCount; ++slot) {
        const level::ObjectRecord& record = objects.Record(slot);
        if (Shown(record)) {
            paint(2 * record.PosX - 2, 2 * record.PosY - 2, LookOf(record, slot, state));
        }
    }
}

void PaintMarkerPixels(int x, int y, const LookPixels& look, DrawingSurface& surface)
{
    surface.SetPixel(x, y, look.centre);
    surface.SetPixel(x - 1, y, look.edge);
    surface.SetPixel(x, y - 1, look.edge);
    surface.SetPixel(x + 1, y, look.edge);
    surface.SetPixel(x, y + 1, look.edge);
    surface.SetPixel(x - 1, y - 1, look.corner);
    surface.SetPixel(x + 1, y - 1, look.corner);
    surface.SetPixel(x - 1, y + 1, look.corner);
    surface.SetPixel(x + 1, y + 1, look.corner);
}

void PutMarkerRow(std::uint32_t* out, std::uint32_t a, std::uint32_t b)
{
    out[0] = a;
    out[1] = b;
    out[2] = a;
}

// Three pixels a, b, c of one marker row, as pixel words; returns the bits
// that changed.
std::uint32_t PutMarkerRow(std::uint32_t* out, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    const std::uint32_t differs = (out[0] ^ a) | (out[1] ^ b) | (out[2] ^ c);
    out[0] = a;
    out[1] = b;
    out[2] = c;
    return differs;
}

// Everything the markers are drawn from: per slot its kind, class, owner and
// position (the first eight bytes of the record less the fine positions and
// Field7), then the selected and hovered slots, then the slots selected
// together.
constexpr std::uint64_t DrawnBytes = 0x00FF00FF00FFFFFFULL; // UnitId1, UnitId2, Player, PosY, PosX
static_assert(offsetof(level::ObjectRecord, Field7) == 7, "the first eight fields are the record's first bytes");

std::uint64_t SlotKey(const level::ObjectRecord& record)
{
    return FirstWord(record) & DrawnBytes;
}

std::uint64_t SelectionKey(const MapState& state)
{
    return static_cast<std::uint32_t>(state.SelectedObject) |
           std::uint64_t{static_cast<std::uint32_t>(state.HoverObject)} << 32U;
}

constexpr std::size_t KeySize = level::ObjectTable::SlotCount + 1 + SlotSet::WordCount;

void MarkerKey(const level::ObjectTable& objects, const MapState& state, std::vector<std::uint64_t>& key)
{
    key.resize(KeySize);
    std::uint64_t* out = key.data();
    for (const level::ObjectRecord& record : objects) {
        *out++ = SlotKey(record);
    }
    *out++ = SelectionKey(state);
    for (const std::uint64_t word : state.SelectedObjects.Bits()) {
        *out++ = word;
    }
}

bool SameKey(const level::ObjectTable& objects, const MapState& state, const std::vector<std::uint64_t>& key)
{
    if (key.size() != KeySize) {
        return false;
    }
    // A slot's key holds zeros where the mask clears its record's bytes, so
    // the mask is applied once to the differences of all slots together.
    const std::uint64_t* in = key.data();
    const level::ObjectRecord* records = &objects.Record(1);
    static_assert(level::ObjectTable::SlotCount % 2 == 0, "the slots go in pairs");
    std::uint64_t even = 0;
    std::uint64_t odd = 0;
    for (std::size_t slot = 0; slot < level::ObjectTable::SlotCount; slot += 2) {
        even |= FirstWord(records[slot]) ^ in[slot];
        odd |= FirstWord(records[slot + 1]) ^ in[slot + 1];
    }
    in += level::ObjectTable::SlotCount;
    std::uint64_t differs = (even | odd) & DrawnBytes;
    differs |= SelectionKey(state) ^ *in++;
    for (const std::uint64_t word : state.SelectedObjects.Bits()) {
        differs |= word ^ *in++;
    }
    return differs == 0;
}

} // namespace

Colour MarkerColour(const level::ObjectRecord& record, int slot, const MapState& state)
{
    return LookOf(record, slot, state).centre;
}

Colour EdgeColour(Colour centre)
{
    return EdgeOf(centre);
}

void PaintMarkers(const level::ObjectTable& objects, const MapState& state, DrawingSurface& surface)
{
    ForEachMarker(objects, state,
                  [&surface](int x, int y, const LookPixels& look) { PaintMarkerPixels(x, y, look, surface); });
}

void PaintMarkers(const level::ObjectTable& objects, const MapState& state, MapImage& image, bool terrainPainted)
{
    // While the terrain keeps changing (a brush stroke, the generator) the
    // markers are painted every time, and working out their key would only add
    // to the cost; it is taken at the first redraw that paints no terrain.
    MapImage::MarkerMemo& memo = image.Markers();
    if (!terrainPainted && memo.valid && memo.revision == image.Revision() && SameKey(objects, state, memo.key)) {
        return;
    }
    std::uint32_t* pixels = image.PaintBuffer();
    // What the view repaints already, and the box of the markers that change
    // a pixel outside it, kept here and marked once at the end.
    const PixelRect repainted = image.Changed();
    // The centres whose marker lies inside the picture and inside what the
    // view repaints, as offsets from the lowest and their largest value.
    const int left = std::max(repainted.Left + 1, 1);
    const int top = std::max(repainted.Top + 1, 1);
    const int across = std::min(repainted.Right - 2, MapImage::Width - 2) - left;
    const int down = std::min(repainted.Bottom - 2, MapImage::Height - 2) - top;
    const auto inside = [](int offset, int span) {
        return span >= 0 && static_cast<unsigned>(offset) <= static_cast<unsigned>(span);
    };
    PixelRect changed{MapImage::Width, MapImage::Height, 0, 0};
    ForEachMarker(objects, state, [&, pixels](int x, int y, const LookPixels& look) {
        const std::uint32_t corner = look.cornerPixel;
        const std::uint32_t edge = look.edgePixel;
        const std::uint32_t centre = look.centrePixel;
        if (inside(x - left, across) && inside(y - top, down)) {
            // Already within what the view repaints (after a full repaint,
            // every marker): stored without reading the pixels under it.
            std::uint32_t* above = pixels + MapImage::Offset(x - 1, y - 1);
            PutMarkerRow(above, corner, edge);
            PutMarkerRow(above + MapImage::RowPixels, edge, centre);
            PutMarkerRow(above + 2 * MapImage::RowPixels, corner, edge);
            return;
        }
        if (x < 1 || y < 1 || x > MapImage::Width - 2 || y > MapImage::Height - 2) {
            PaintMarkerPixels(x, y, look, image); // clipped pixel by pixel at the picture's edge
            return;
        }
        std::uint32_t* above = pixels + MapImage::Offset(x - 1, y - 1);
        // Only markers that change a pixel widen what the view repaints.
        std::uint32_t differs = PutMarkerRow(above, corner, edge, corner);
        differs |= PutMarkerRow(above + MapImage::RowPixels, edge, centre, edge);
        differs |= PutMarkerRow(above + 2 * MapImage::RowPixels, corner, edge, corner);
        if (differs != 0) {
            changed.Left = std::min(changed.Left, x - 1);
            changed.Top = std::min(changed.Top, y - 1);
            changed.Right = std::max(changed.Right, x + 2);
            changed.Bottom = std::max(changed.Bottom, y + 2);
        }
    });
    if (changed.Left < changed.Right) {
        image.MarkChanged(changed.Left, changed.Top, changed.Right, changed.Bottom);
    }
    memo.valid = !terrainPainted;
    memo.revision = image.Revision();
    if (memo.valid) {
        MarkerKey(objects, state, memo.key);
    }
}

} // namespace tervale::mapview
