#include "heightmap/PngReader.h"

#include <cstdint>
#include <memory>
#include <vector>

#include <png.h>

namespace tervale::heightmap {
namespace {

// Everything the decoding keeps lives here, on the heap: libpng reports an
// error by a long jump, which must not skip a C++ object's destructor or
// leave one of the jumping function's locals changed.
struct Decoding {
    std::FILE* stream = nullptr;
    std::string error;
    bool ended = false; // the file ended early
    PngHeader header;
    std::vector<std::uint8_t> pixels; // one row, or every row of an interlaced picture
    std::vector<double> row;
};

void OnError(png_structp png, png_const_charp message)
{
    auto* decoding = static_cast<Decoding*>(png_get_error_ptr(png));
    if (decoding->error.empty()) {
        decoding->error = decoding->ended ? "the file ends before its picture does"
                                          : "the PNG is damaged (" + std::string(message) + ")";
    }
    png_longjmp(png, 1);
}

void OnWarning(png_structp /*png*/, png_const_charp /*message*/)
{
}

void ReadBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* decoding = static_cast<Decoding*>(png_get_io_ptr(png));
    if (std::fread(data, 1, length, decoding->stream) != length) {
        decoding->ended = !std::ferror(decoding->stream);
        png_error(png, "read error");
    }
}

// One row of decoded samples to single values.
void RowValues(const std::uint8_t* pixels, const PngHeader& header, std::vector<double>& row)
{
    const auto channels = static_cast<std::size_t>(header.Channels);
    const std::size_t width = row.size();
    if (header.Bits == 16) {
        const auto sample = [pixels](std::size_t i) {
            return static_cast<double>(static_cast<unsigned>(pixels[2 * i]) << 8U | pixels[2 * i + 1]);
        };
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t at = x * channels;
            row[x] =
                header.Colour ? 0.2126 * sample(at) + 0.7152 * sample(at + 1) + 0.0722 * sample(at + 2) : sample(at);
        }
        return;
    }
    for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* p = pixels + x * channels;
        row[x] = header.Colour ? 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2] : static_cast<double>(p[0]);
    }
}

// The part of the decoding libpng may jump out of; returns true when done.
bool Decode(png_structp png, png_infop info, Decoding& decoding,
            const std::function<std::string(const PngHeader&)>& check,
            const std::function<void(int, std::span<const double>)>& sink)
{
    png_set_read_fn(png, &decoding, ReadBytes);
    png_set_sig_bytes(png, 8);
    // The header's size is judged below, with a message of our own.
    png_set_user_limits(png, 0x7fffffffU, 0x7fffffffU);
    png_read_info(png, info);

    PngHeader& header = decoding.header;
    const int colourType = png_get_color_type(png, info);
    header.Width = static_cast<int>(png_get_image_width(png, info));
    header.Height = static_cast<int>(png_get_image_height(png, info));
    header.Bits = png_get_bit_depth(png, info);
    header.Channels = png_get_channels(png, info);
    header.Palette = colourType == PNG_COLOR_TYPE_PALETTE;
    header.Colour = (colourType & PNG_COLOR_MASK_COLOR) != 0 && !header.Palette;
    header.MaxValue = header.Bits == 16 ? 65535.0 : 255.0;
    if (std::string refusal = check(header); !refusal.empty()) {
        decoding.error = std::move(refusal);
        return false;
    }

    if (header.Bits < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const auto height = static_cast<std::size_t>(header.Height);
    // Later passes of an interlaced picture fill in rows the earlier ones began.
    decoding.pixels.assign(passes > 1 ? rowBytes * height : rowBytes, 0);
    decoding.row.assign(static_cast<std::size_t>(header.Width), 0.0);
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* pixels = decoding.pixels.data() + (passes > 1 ? y * rowBytes : 0);
            png_read_row(png, pixels, nullptr);
            if (pass == passes - 1) {
                RowValues(pixels, header, decoding.row);
                sink(static_cast<int>(y), decoding.row);
            }
        }
    }
    png_read_end(png, nullptr);
    return true;
}

} // namespace

std::string ReadPngRows(std::FILE* stream, const std::function<std::string(const PngHeader&)>& check,
                        const std::function<void(int y, std::span<const double> row)>& sink)
{
    png_byte signature[8] = {};
    if (std::fread(signature, 1, sizeof signature, stream) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        return "it is not a PNG file";
    }
    const auto decoding = std::make_unique<Decoding>();
    decoding->stream = stream;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, decoding.get(), OnError, OnWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_read_struct(&png, &info, nullptr);
        return "the PNG decoder could not start";
    }
    if (setjmp(png_jmpbuf(png)) == 0) {
        Decode(png, info, *decoding, check, sink);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return decoding->error;
}

} // namespace tervale::heightmap
