#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tervale::sculpt {

// The footprint and falloff of a brush. Square is the layered brush the map
// has always had; round changes every cell of a disc alike; soft falls off
// smoothly from its centre to nothing at its radius.
enum class BrushShape { Square, Round, Soft };

// What a stroke does to the heights under the brush.
enum class SculptTool { Raise, Lower, Flatten, Smooth, Noise };

inline constexpr int MinRadius = 1;
inline constexpr int MaxRadius = 32;
inline constexpr int MinStrength = 1;
inline constexpr int MaxStrength = 100;

// The sculpting choices of the brush panel. The radius is the map state's
// brush size, so the size menu and the panel set the same value.
struct BrushSettings {
    SculptTool Tool = SculptTool::Raise;
    BrushShape Shape = BrushShape::Square;
    int Strength = MaxStrength; // percent
    // The height the middle button flattens to when one was picked with
    // Ctrl+click; otherwise the height under the pointer where the stroke began.
    std::optional<int> PickedHeight;
    std::uint32_t NoiseSeed = 1;
};

// The tool a mouse button applies: the left button the chosen tool, the right
// button its opposite (raise and lower swap, the others stay), the middle
// button always flattens.
enum class BrushButton { Left, Right, Middle };
SculptTool ToolForButton(SculptTool chosen, BrushButton button);

// The names the command line and the settings use: "raise", "lower",
// "flatten", "smooth", "noise" and "square", "round", "soft".
std::string_view ToolName(SculptTool tool);
std::string_view ShapeName(BrushShape shape);
std::optional<SculptTool> ToolFromName(std::string_view name);
std::optional<BrushShape> ShapeFromName(std::string_view name);

} // namespace tervale::sculpt
