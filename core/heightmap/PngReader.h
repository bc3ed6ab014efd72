#pragma once

#include <cstdio>
#include <functional>
#include <span>
#include <string>

namespace tervale::heightmap {

// What a PNG's header says of its picture.
struct PngHeader {
    int Width = 0;
    int Height = 0;
    int Bits = 0;         // bits per sample as stored
    int Channels = 0;     // as stored: 1 grey, 2 grey + alpha, 3 colour, 4 colour + alpha
    bool Palette = false; // a palette picture (its samples are not read)
    bool Colour = false;  // colour, read as its luminance
    double MaxValue = 0;  // the largest sample the depth holds once read (255 or 65535)
};

// Reads a PNG from the stream as one channel: the grey value, or the Rec. 709
// luminance of a colour picture (0.2126 R + 0.7152 G + 0.0722 B), alpha
// ignored; greyscale of 1, 2 or 4 bits is read as 8 bits. After the header,
// check is asked whether to go on (an empty text) or why not; then every row
// goes to sink in order, from the top. Returns an empty text on success, else
// the reason, in words for the user.
std::string ReadPngRows(std::FILE* stream, const std::function<std::string(const PngHeader&)>& check,
                        const std::function<void(int y, std::span<const double> row)>& sink);

} // namespace tervale::heightmap
