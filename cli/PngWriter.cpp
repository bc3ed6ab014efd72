/*
 * Encodes RGB bytes as a PNG, then writes the result in one call. An empty encoding counts as
 * failure and ends before the path is touched; an empty return text means success.
 */
#include "PngWriter.h"

#include "files/SafeWrite.h"
#include "heightmap/HeightmapExport.h"
#include "heightmap/PngCodec.h"

namespace tervale::cli {

std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb, int width, int height)
{
    return heightmap::EncodeRgbPng(rgb, width, height);
}

std::string WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb, int width, int height)
{
    const std::vector<std::uint8_t> bytes = EncodePng(rgb, width, height);
    if (bytes.empty()) {
        return "the picture could not be encoded";
    }
    return files::WriteWholeFile(path, bytes);
}

} // namespace tervale::cli
