#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "settings/SettingsFile.h"

namespace tervale::layout {

// A window's place on the screen or in the document area, in pixels.
struct Rect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    int Right() const { return X + Width; } // one past the last column
    int Bottom() const { return Y + Height; }
    bool Intersects(const Rect& other) const;
    bool Contains(const Rect& other) const;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int Width = 0;
    int Height = 0;
};

// Brings a window into an area: a window larger than the area shrinks to it
// (unless its size is fixed), then it moves the least distance that puts it
// wholly inside. A fixed-size window larger than the area keeps its size and
// shows its top left corner.
Rect ClampInto(const Rect& window, const Rect& area, bool fixedSize = false);

// Brings a window onto the screen it shares the most of, or onto the first
// screen (the primary one) when it is off every screen, as ClampInto does.
// Without screens the window stays as it is.
Rect ClampToScreens(const Rect& window, std::span<const Rect> screens, bool fixedSize = false);

// The places of windows stacked in columns: from (left, top) downwards with
// `gap` between them, a window that would reach below `bottom` starting a new
// column `gap` to the right of the widest window of the column before. A
// window that is alone in its column stays there even when it is too tall.
std::vector<Rect> StackInColumns(std::span<const Size> windows, int left, int top, int gap, int bottom);

// The smallest rectangle holding all the given ones, or an empty one at (0, 0).
Rect Bounds(std::span<const Rect> rects);

// A child window's place in the document area, by the window's name.
struct ChildPlace {
    std::string Name;
    Rect Frame;
};

// The window layout the editor keeps in the settings file's section
// "WINDOWS": the main window, each child window shown at exit, and the map's
// zoom and scroll position.
struct WindowLayout {
    static constexpr char Section[] = "WINDOWS";

    Rect Main;
    bool MainMaximized = false;
    std::vector<ChildPlace> Children;
    int Zoom = 100;
    int ScrollX = 0;
    int ScrollY = 0;

    // The place kept for a child window (names compared without regard to case).
    std::optional<Rect> ChildFrame(const std::string& name) const;

    // The layout kept in a settings file, or nothing when the file, its
    // section or the main window's entry is missing or cannot be read.
    // Entries that cannot be read are left out; the rest still serve.
    static std::optional<WindowLayout> Read(const std::filesystem::path& settingsFile);
    // Replaces the section with this layout in one replacement of the file;
    // the file's other sections stay as they are.
    [[nodiscard]] settings::SettingsResult Write(const std::filesystem::path& settingsFile) const;
};

} // namespace tervale::layout
