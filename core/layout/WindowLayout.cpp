/*
 * Turns the window layout into text entries of one settings section and back, and does the
 * rectangle arithmetic that fits windows onto screens. Reading goes from file text through parsed
 * sections to number lists and rectangles, each checked for range before it enters the layout;
 * writing builds the same entries in reverse. The geometry functions keep no state and work on
 * half-open rectangles, whose right and bottom edges lie one past the last pixel. Reading a layout
 * does not clamp it to the current screens; that is a separate call.
 */
#include "layout/WindowLayout.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "files/FileSystem.h"
#include "files/TextFile.h"

namespace tervale::layout {
namespace {

// The keys of the section; a child window's key is its name.
constexpr char MainKey[] = "MAINWINDOW";
constexpr char MaximizedKey[] = "MAXIMIZED";
constexpr char ZoomKey[] = "MAPZOOM";
constexpr char ScrollKey[] = "MAPSCROLL";

// Places and sizes beyond these come from a damaged file, not from a screen.
constexpr int MaxCoordinate = 1'000'000;
// With both limits kept, a parsed rectangle's far edge is at most 1,100,000, so Right() and
// Bottom() cannot overflow an int.
constexpr int MaxLength = 100'000;
constexpr int MaxZoom = 10'000;

// The whole numbers of a comma-separated value, each within ±MaxCoordinate,
// or nothing when the value is anything else.
std::optional<std::vector<int>> Numbers(const std::string& value, std::size_t count)
{
    std::vector<int> numbers;
    const char* at = value.data();
    const char* const end = value.data() + value.size();
    while (numbers.size() < count) {
        int number = 0;
        // from_chars skips no leading blanks and takes no plus sign, so "10, 20" fails at its
        // second number. A number too large for an int comes back as an error, not as a wrapped
        // value.
        const auto [next, error] = std::from_chars(at, end, number);
        if (error != std::errc() || number < -MaxCoordinate || number > MaxCoordinate) {
            return std::nullopt;
        }
        numbers.push_back(number);
        at = next;
        // A comma is needed only between numbers: for a count of 2, "10,20" takes one comma and
        // then must end.
        if (numbers.size() < count) {
            if (at == end || *at != ',') {
                return std::nullopt;
            }
            ++at;
        }
    }
    // Anything left over, such as a fifth number or a trailing comma, rejects the whole value.
    if (at != end) {
        return std::nullopt;
    }
    return numbers;
}

std::optional<Rect> ParseRect(const std::string& value)
{
    const auto numbers = Numbers(value, 4);
    if (!numbers) {
        return std::nullopt;
    }
    const Rect rect{(*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]};
    if (rect.Width <= 0 || rect.Height <= 0 || rect.Width > MaxLength || rect.Height > MaxLength) {
        return std::nullopt;
    }
    return rect;
}

std::string RectText(const Rect& rect)
{
    return std::to_string(rect.X) + "," + std::to_string(rect.Y) + "," + std::to_string(rect.Width) + "," +
           std::to_string(rect.Height);
}

// Rectangles that only touch share nothing: right edge 100 against left edge 100 gives width 0.
// The product needs 64 bits, as two sides of 100,000 already make 10,000,000,000.
std::int64_t SharedArea(const Rect& a, const Rect& b)
{
    const std::int64_t width = std::min(a.Right(), b.Right()) - std::max(a.X, b.X);
    const std::int64_t height = std::min(a.Bottom(), b.Bottom()) - std::max(a.Y, b.Y);
    return width > 0 && height > 0 ? width * height : 0;
}

} // namespace

bool Rect::Intersects(const Rect& other) const
{
    return SharedArea(*this, other) > 0;
}

// Edges may coincide, so a rectangle contains itself.
bool Rect::Contains(const Rect& other) const
{
    return other.X >= X && other.Y >= Y && other.Right() <= Right() && other.Bottom() <= Bottom();
}

Rect ClampInto(const Rect& window, const Rect& area, bool fixedSize)
{
    Rect clamped = window;
    if (!fixedSize) {
        clamped.Width = std::min(clamped.Width, area.Width);
        clamped.Height = std::min(clamped.Height, area.Height);
    }
    // The far edge first, so a window larger than the area shows its top left corner.
    clamped.X = std::max(std::min(clamped.X, area.Right() - clamped.Width), area.X);
    clamped.Y = std::max(std::min(clamped.Y, area.Bottom() - clamped.Height), area.Y);
    return clamped;
}

Rect ClampToScreens(const Rect& window, std::span<const Rect> screens, bool fixedSize)
{
    if (screens.empty()) {
        return window;
    }
    const Rect* best = &screens.front();
    // Starting from 0 with a strict comparison keeps the first screen when nothing overlaps, and
    // the earlier screen when two share equal areas.
    std::int64_t bestArea = 0;
    for (const Rect& screen : screens) {
        if (const std::int64_t area = SharedArea(window, screen); area > bestArea) {
            best = &screen;
            bestArea = area;
        }
    }
    return ClampInto(window, *best, fixedSize);
}

std::vector<Rect> StackInColumns(std::span<const Size> windows, int left, int top, int gap, int bottom)
{
    std::vector<Rect> places;
    int x = left;
    int y = top;
    int columnWidth = 0;
    for (const Size& window : windows) {
        // A columnWidth of 0 marks a column without windows yet, which keeps a too tall window
        // from opening new columns without end. With top 0, gap 10 and bottom 150, a second window
        // 100 high would span 110 to 210 and so starts the next column.
        if (columnWidth > 0 && y + window.Height > bottom) {
            x += columnWidth + gap;
            y = top;
            columnWidth = 0;
        }
        places.push_back({x, y, window.Width, window.Height});
        y += window.Height + gap;
        columnWidth = std::max(columnWidth, window.Width);
    }
    return places;
}

Rect Bounds(std::span<const Rect> rects)
{
    if (rects.empty()) {
        return {};
    }
    // Starts from the first rectangle rather than from zeros, which would pull the point (0, 0)
    // into the result.
    int left = rects.front().X;
    int top = rects.front().Y;
    int right = rects.front().Right();
    int bottom = rects.front().Bottom();
    for (const Rect& rect : rects) {
        left = std::min(left, rect.X);
        top = std::min(top, rect.Y);
        right = std::max(right, rect.Right());
        bottom = std::max(bottom, rect.Bottom());
    }
    return {left, top, right - left, bottom - top};
}

std::optional<Rect> WindowLayout::ChildFrame(const std::string& name) const
{
    const std::string upper = files::UpperCase(name);
    for (const ChildPlace& child : Children) {
        if (files::UpperCase(child.Name) == upper) {
            return child.Frame;
        }
    }
    return std::nullopt;
}

std::optional<WindowLayout> WindowLayout::Read(const std::filesystem::path& settingsFile)
{
    const files::TextFileRead read = files::ReadTextFile(files::ResolvePathNoCase(settingsFile));
    settings::SettingsFile file;
    if (!read.ok || !file.Parse(read.text).empty()) {
        return std::nullopt;
    }
    WindowLayout layout;
    // Tells a main window that was read from the default empty one; without it the whole layout is
    // refused, whatever else was readable.
    bool mainFound = false;
    for (const settings::SettingsFile::Section& section : file.Sections()) {
        if (section.Name != Section) {
            continue;
        }
        for (const auto& [key, value] : section.Pairs) {
            if (key == MainKey) {
                if (const auto rect = ParseRect(value)) {
                    layout.Main = *rect;
                    mainFound = true;
                }
            } else if (key == MaximizedKey) {
                layout.MainMaximized = value == "1";
            } else if (key == ZoomKey) {
                // An entry out of range leaves the default zoom in place instead of failing the
                // read.
                if (const auto zoom = Numbers(value, 1); zoom && zoom->front() >= 0 && zoom->front() <= MaxZoom) {
                    layout.Zoom = zoom->front();
                }
            } else if (key == ScrollKey) {
                if (const auto scroll = Numbers(value, 2); scroll && (*scroll)[0] >= 0 && (*scroll)[1] >= 0) {
                    layout.ScrollX = (*scroll)[0];
                    layout.ScrollY = (*scroll)[1];
                }
            } else if (const auto rect = ParseRect(value); rect && !layout.ChildFrame(key)) {
                // Every other key counts as a child window's name. The first readable entry for a
                // name wins, whatever its case, while for the main window a later readable entry
                // replaces an earlier one.
                layout.Children.push_back({key, *rect});
            }
        }
    }
    if (!mainFound) {
        return std::nullopt;
    }
    return layout;
}

// Values are written unchecked, so Main needs a positive width and height within the limits for
// Read to accept the layout again. A child must not bear one of the four fixed keys as its name,
// since Read tests those first.
settings::SettingsResult WindowLayout::Write(const std::filesystem::path& settingsFile) const
{
    std::vector<settings::SettingsFile::Pair> pairs{
        {MainKey, RectText(Main)},
        {MaximizedKey, MainMaximized ? "1" : "0"},
        {ZoomKey, std::to_string(Zoom)},
        {ScrollKey, std::to_string(ScrollX) + "," + std::to_string(ScrollY)},
    };
    for (const ChildPlace& child : Children) {
        pairs.push_back({child.Name, RectText(child.Frame)});
    }
    return settings::UpdateSettingsFile(
        settingsFile, [&pairs](settings::SettingsFile& file) { return file.ReplaceSection(Section, pairs); });
}

} // namespace tervale::layout
