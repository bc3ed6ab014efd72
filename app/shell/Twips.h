#pragma once

namespace tervale::app {

// Window sizes and positions are laid out in twips, 1/1440 inch; at 96 dots
// per inch 15 twips make one pixel.
inline constexpr int TwipsPerPixel = 15;

constexpr int TwipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}

} // namespace tervale::app
