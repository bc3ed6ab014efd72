/*
 * Encodes RGB or greyscale samples as a PNG held in memory. The two public functions check their
 * arguments and lay the samples out as packed rows, then share Encode, which runs libpng and
 * collects its output through AppendBytes. Bad arguments and libpng errors both come back as an
 * empty vector.
 */
#include "heightmap/PngCodec.h"

#include <png.h>

namespace tervale::heightmap {
namespace {

// libpng hands its output over in pieces, in file order; the I/O pointer is the vector Encode
// passed to png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp /*png*/)
{
}

// Writes rows of packed samples (as PNG stores them) with one IHDR.
std::vector<std::uint8_t> Encode(const std::uint8_t* packed, std::size_t rowBytes, int width, int height, int bits,
                                 int colourType)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    // Both vectors exist before setjmp, so a later jump back does not skip their construction or
    // destruction.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        // libpng's row table takes non-const pointers, but writing only reads the rows.
        rows[y] = const_cast<png_bytep>(packed + y * rowBytes);
    }
    // With no error handler given, libpng reports an error by jumping back here with a nonzero
    // value. Whatever reached the vector by then is dropped.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

} // namespace

std::vector<std::uint8_t> EncodeRgbPng(std::span<const std::uint8_t> rgb, int width, int height)
{
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    // A negative width makes rowBytes meaningless, but the tests on the sides come first, so it is
    // not used.
    if (width <= 0 || height <= 0 || rgb.size() < rowBytes * static_cast<std::size_t>(height)) {
        return {};
    }
    return Encode(rgb.data(), rowBytes, width, height, 8, PNG_COLOR_TYPE_RGB);
}

std::vector<std::uint8_t> EncodeGreyPng(std::span<const std::uint16_t> samples, int width, int height, int bits)
{
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || samples.size() < count || (bits != 8 && bits != 16)) {
        return {};
    }
    // PNG keeps 16-bit samples most significant byte first.
    const std::size_t bytesPerSample = bits == 16 ? 2 : 1;
    std::vector<std::uint8_t> packed(count * bytesPerSample);
    for (std::size_t i = 0; i < count; ++i) {
        if (bits == 16) {
            packed[2 * i] = static_cast<std::uint8_t>(samples[i] >> 8U);
            packed[2 * i + 1] = static_cast<std::uint8_t>(samples[i] & 0xFFU);
        } else {
            // Only the low byte is kept, so a sample of 300 would come out as 44.
            packed[i] = static_cast<std::uint8_t>(samples[i]);
        }
    }
    return Encode(packed.data(), static_cast<std::size_t>(width) * bytesPerSample, width, height, bits,
                  PNG_COLOR_TYPE_GRAY);
}

} // namespace tervale::heightmap
