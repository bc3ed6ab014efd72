/*
 * Encodes and decodes small PNG pictures in memory through libpng, so that tests have pictures and
 * readings that do not depend on the code they check. MakePng packs samples into rows and collects
 * the encoded bytes through a write callback; ReadGreyPng feeds bytes back through a read
 * callback. Errors inside libpng jump to the setjmp point of the running function, which frees
 * libpng's structures and throws.
 */
#include "TestPng.h"

#include <cstring>
#include <stdexcept>

#include <png.h>

namespace tervale::test {
namespace {

// libpng hands over the file in pieces; appending them in call order to the vector behind the io
// pointer yields the whole picture.
void Append(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// There is nothing to flush in memory. A null callback would make libpng use its own, which treats
// the io pointer as a FILE.
void NoFlush(png_structp /*png*/)
{
}

int ChannelsOf(PngKind kind)
{
    switch (kind) {
    case PngKind::Grey:
    case PngKind::Palette: return 1;
    case PngKind::GreyAlpha: return 2;
    case PngKind::Colour: return 3;
    case PngKind::ColourAlpha: return 4;
    }
    return 1;
}

// A read position in bytes owned by the caller, which must outlive the decoding.
struct Source {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at;
};

void ReadFromMemory(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // png_error does not return: it jumps to the setjmp in ReadGreyPng, so the copy below never
    // reads past the end of the vector.
    if (source->at + length > source->bytes->size()) {
        png_error(png, "short");
    }
    std::memcpy(data, source->bytes->data() + source->at, length);
    source->at += length;
}

} // namespace

std::vector<std::uint8_t> MakePng(int width, int height, PngKind kind, int bits,
                                  const std::function<unsigned(int x, int y, int channel)>& sample, bool interlaced)
{
    // A row is rounded up to whole bytes: 5 grey samples of 2 bits take (10 + 7) / 8 = 2 bytes.
    const int channels = ChannelsOf(kind);
    // Samples packed as PNG stores them: below 8 bits several to a byte, 16 bits high byte first.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * static_cast<std::size_t>(channels * bits) + 7) / 8;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const unsigned value = sample(x, y, c);
                const auto index = static_cast<std::size_t>(x * channels + c);
                if (bits == 16) {
                    row[2 * index] = static_cast<std::uint8_t>(value >> 8U);
                    row[2 * index + 1] = static_cast<std::uint8_t>(value & 0xFFU);
                } else if (bits == 8) {
                    row[index] = static_cast<std::uint8_t>(value);
                } else {
                    // The leftmost sample takes the highest bits. With 2 bits, sample 5 starts at
                    // bit 10, so it goes into byte 1 shifted left by 8 - 2 - 2 = 4. The value must
                    // fit in its bits, or it would spill into the sample on its left.
                    const std::size_t bit = index * static_cast<std::size_t>(bits);
                    const auto shift = static_cast<unsigned>(8 - bits - static_cast<int>(bit % 8));
                    row[bit / 8] = static_cast<std::uint8_t>(row[bit / 8] | value << shift);
                }
            }
        }
    }
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // The row pointers lead into pixels, which must not be resized before the picture is written.
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = pixels.data() + y * rowBytes;
    }
    std::vector<png_color> palette(256);
    for (std::size_t i = 0; i < palette.size(); ++i) {
        palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(i), static_cast<png_byte>(i)};
    }
    // The vectors are all built before this point, so a jump back from libpng passes over no
    // destructor in this function.
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        throw std::runtime_error("the test picture could not be encoded");
    }
    png_set_write_fn(png, &out, Append, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bits,
                 static_cast<int>(kind), interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (kind == PngKind::Palette) {
        // A palette may not have more entries than the bit depth can index, so 2 bits get the
        // first 4 of the 256 greys.
        png_set_PLTE(png, info, palette.data(), 1 << bits);
    }
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Sets the size and depth for a picture of any colour type, but returns no samples unless it is
// plain greyscale. Pictures below 8 bits are outside its use, since their rows stay packed.
std::vector<std::uint16_t> ReadGreyPng(const std::vector<std::uint8_t>& bytes, int& width, int& height, int& bits)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    Source source{&bytes, 0};
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_read_struct(&png, &info, nullptr);
        throw std::runtime_error("the picture could not be read");
    }
    png_set_read_fn(png, &source, ReadFromMemory);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    width = static_cast<int>(png_get_image_width(png, info));
    height = static_cast<int>(png_get_image_height(png, info));
    bits = png_get_bit_depth(png, info);
    const bool grey = png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY;
    // The rows belong to libpng's structures, so the samples are copied out before those are
    // destroyed.
    png_bytepp rows = png_get_rows(png, info);
    std::vector<std::uint16_t> samples;
    for (int y = 0; grey && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const png_bytep row = rows[y];
            samples.push_back(bits == 16 ? static_cast<std::uint16_t>(row[2 * x] << 8 | row[2 * x + 1]) : row[x]);
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return samples;
}

// The CRC-32 that PNG uses, bit by bit: it starts with all bits set and is inverted at the end, so
// no bytes give 0. In a chunk it covers the type and the data but not the length.
std::uint32_t PngCrc(const std::uint8_t* bytes, std::size_t size)
{
    std::uint32_t crc = 0xFFFFFFFFU;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1U) != 0 ? 0xEDB88320U ^ (crc >> 1U) : crc >> 1U;
        }
    }
    return crc ^ 0xFFFFFFFFU;
}

} // namespace tervale::test
