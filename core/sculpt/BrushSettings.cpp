/*
 * Translates tools and shapes to names and back, and picks the tool for a mouse button. Each enum
 * has one table, which NameOf searches by value and ValueOf by name, so both directions share one
 * spelling.
 */
#include "sculpt/BrushSettings.h"

#include <array>
#include <utility>

namespace tervale::sculpt {
namespace {

// The count is written out, so a new tool needs a row here and a larger count.
constexpr std::array<std::pair<SculptTool, std::string_view>, 5> ToolNames{{
    {SculptTool::Raise, "raise"},
    {SculptTool::Lower, "lower"},
    {SculptTool::Flatten, "flatten"},
    {SculptTool::Smooth, "smooth"},
    {SculptTool::Noise, "noise"},
}};

constexpr std::array<std::pair<BrushShape, std::string_view>, 3> ShapeNames{{
    {BrushShape::Square, "square"},
    {BrushShape::Round, "round"},
    {BrushShape::Soft, "soft"},
}};

template <typename Value, std::size_t N>
std::string_view NameOf(const std::array<std::pair<Value, std::string_view>, N>& names, Value value)
{
    for (const auto& [known, name] : names) {
        if (known == value) {
            return name;
        }
    }
    // A value without a row gives empty text.
    return {};
}

// Names must match exactly: "Raise" finds nothing.
template <typename Value, std::size_t N>
std::optional<Value> ValueOf(const std::array<std::pair<Value, std::string_view>, N>& names, std::string_view name)
{
    for (const auto& [value, known] : names) {
        if (known == name) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

SculptTool ToolForButton(SculptTool chosen, BrushButton button)
{
    switch (button) {
    case BrushButton::Middle: return SculptTool::Flatten;
    case BrushButton::Right:
        // Only this pair has an opposite; with any other tool the right button acts like the left.
        if (chosen == SculptTool::Raise) {
            return SculptTool::Lower;
        }
        if (chosen == SculptTool::Lower) {
            return SculptTool::Raise;
        }
        return chosen;
    // Leaves the switch for the shared return, which also catches a value outside the enum.
    case BrushButton::Left: break;
    }
    return chosen;
}

std::string_view ToolName(SculptTool tool)
{
    return NameOf(ToolNames, tool);
}

std::string_view ShapeName(BrushShape shape)
{
    return NameOf(ShapeNames, shape);
}

std::optional<SculptTool> ToolFromName(std::string_view name)
{
    return ValueOf(ToolNames, name);
}

std::optional<BrushShape> ShapeFromName(std::string_view name)
{
    return ValueOf(ShapeNames, name);
}

} // namespace tervale::sculpt
