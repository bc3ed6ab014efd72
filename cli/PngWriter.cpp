#include "PngWriter.h"

#include <png.h>

#include "files/SafeWrite.h"

namespace tervale::cli {
namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp /*png*/)
{
}

} // namespace

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    std::vector<std::uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y) {
        rows[y] = const_cast<png_bytep>(rgb.data() + y * static_cast<std::size_t>(width) * 3);
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb, int width, int height)
{
    const std::vector<std::uint8_t> bytes = EncodePng(rgb, width, height);
    if (bytes.empty()) {
        return "the picture could not be encoded";
    }
    files::AtomicFile file(path);
    if (std::string reason = file.Prepare(bytes); !reason.empty()) {
        return reason;
    }
    return file.Commit();
}

} // namespace tervale::cli
