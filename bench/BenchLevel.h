#pragma once

#include <cstdint>

#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

namespace tervale::bench {

// The editor's host without its pauses: redraws paint the map picture, as
// they do on screen (their water shades come from the program's random
// source), and pending events are not waited for.
class PaintingHost final : public shell::SilentHost {
public:
    PaintingHost(shell::ProgramState& state, mapview::MapImage& image) : m_state(state), m_image(image) {}
    void RedrawMap() override { mapview::RedrawMap(m_state.Level, m_state.Map, m_state.Random, m_image, *this); }

private:
    shell::ProgramState& m_state;
    mapview::MapImage& m_image;
};

// The full repaint's level: land and water mixed, all 1000 slots in use.
inline void FillLevel(shell::ProgramState& state)
{
    for (int x = 1; x <= 128; ++x) {
        for (int y = 1; y <= 128; ++y) {
            state.Level.Map.Heights(x, y) = static_cast<std::int16_t>((x * 37 + y * 11) % 1100 - 40);
        }
    }
    for (int slot = 1; slot <= 1000; ++slot) {
        level::ObjectRecord& record = state.Level.Objects.Record(slot);
        record.UnitId1 = static_cast<std::uint8_t>(1 + slot % 25);
        record.UnitId2 = static_cast<std::uint8_t>(1 + slot % 6);
        record.Player = static_cast<std::uint8_t>(slot % 5 == 4 ? 255 : slot % 5);
        record.PosX = static_cast<std::uint8_t>(1 + slot * 7 % 255);
        record.PosY = static_cast<std::uint8_t>(1 + slot * 13 % 255);
    }
    state.Map.SelectedObject = 10;
    state.Map.HoverObject = 20;
}

// The full repaint the map's benchmarks are set against: every cell and marker
// of the level above drawn again into a picture that already shows it.
struct FullRepaint {
    FullRepaint()
    {
        FillLevel(state);
        Draw();
    }
    void Draw()
    {
        state.Map.Cache.InvalidateAll();
        mapview::RedrawMap(state.Level, state.Map, state.Random, image, host);
    }

    shell::ProgramState state;
    mapview::MapImage image;
    shell::SilentHost host;
};

} // namespace tervale::bench
