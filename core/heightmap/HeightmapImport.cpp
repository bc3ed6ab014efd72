/*
 * Turns a PNG or raw heightmap into level heights and describes the outcome. ReadHeightmap opens
 * the source and passes it to ReadPng or ReadRaw; both check the picture's size, feed its rows in
 * turn to a Resampler and let ToHeights scale the outcome to the wanted maximum. A reason returned
 * by either reader becomes a failed result with nothing half filled in. ApplyHeights is a separate
 * step, so the map stays untouched until reading has succeeded.
 */
#include "heightmap/HeightmapImport.h"

#include <algorithm>
#include <cmath>

#include "heightmap/PngReader.h"
#include "heightmap/Resampler.h"
#include "heightmap/SourceFile.h"

namespace tervale::heightmap {
namespace {

std::string Lower(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string SizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " × " + std::to_string(height);
}

// Why a picture of this size and sample size is not read, or an empty text.
std::string SizeRefusal(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel)
{
    if (width == 0 || height == 0) {
        return "the picture is empty";
    }
    // The sides are tested before the product, which therefore cannot overflow 64 bits. A picture
    // of 16384 × 16384 with one byte per pixel comes to exactly 256 MiB and passes; with two bytes
    // per pixel it is refused.
    if (width > MaxPictureSide || height > MaxPictureSide || width * height * bytesPerPixel > MaxPictureBytes) {
        return "a picture of " + SizeText(width, height) + " pixels is too large (at most " +
               SizeText(MaxPictureSide, MaxPictureSide) + " pixels and 256 MiB of samples)";
    }
    return {};
}

// Turns the 128 × 128 samples into heights: round(v × H / m), held in 0..H.
void ToHeights(const std::vector<double>& samples, double maxValue, int maxHeight, ImportedHeights& result)
{
    result.Heights.resize(samples.size());
    // An 8-bit sample of 128 with a maximum height of 1024 gives 128 × 1024 / 255 = 514.01, so
    // 514. ReadHeightmap has limited maxHeight to 1024, so the clamped value fits 16 bits.
    const double scale = maxHeight / maxValue;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double height = std::clamp(std::round(samples[i] * scale), 0.0, static_cast<double>(maxHeight));
        result.Heights[i] = static_cast<std::int16_t>(height);
    }
}

// The first callback runs once the header is known and creates the resampler; the second uses it
// for the rows. A refusal from the first stops the decoding before a row arrives.
std::string ReadPng(SourceFile& source, int maxHeight, ImportedHeights& result)
{
    std::unique_ptr<Resampler> resampler;
    double maxValue = 0;
    const std::string error = ReadPngRows(
        source.Stream(),
        [&](const PngHeader& header) -> std::string {
            if (header.Palette) {
                return "it is a palette picture; save it as greyscale (or colour) instead";
            }
            // Depths below 8 bits count as a whole byte, because the decoder widens them to 8
            // bits.
            const std::uint64_t sampleBytes = header.Bits == 16 ? 2 : 1;
            if (std::string refusal =
                    SizeRefusal(static_cast<std::uint32_t>(header.Width), static_cast<std::uint32_t>(header.Height),
                                sampleBytes * static_cast<std::uint64_t>(header.Channels));
                !refusal.empty()) {
                return refusal;
            }
            result.Width = header.Width;
            result.Height = header.Height;
            result.Bits = header.Bits;
            result.Colour = header.Colour;
            // This is the maximum of the decoded samples, not of the stored depth: a 4-bit picture
            // reports 4 bits but is scaled by 255.
            maxValue = header.MaxValue;
            resampler = std::make_unique<Resampler>(header.Width, header.Height);
            return {};
        },
        [&](int y, std::span<const double> row) { resampler->AddRow(y, row); });
    // This test must precede the use of the resampler, which does not exist when the header was
    // refused.
    if (!error.empty()) {
        return error;
    }
    ToHeights(resampler->Result(), maxValue, maxHeight, result);
    return {};
}

std::string ReadRaw(SourceFile& source, int maxHeight, ImportedHeights& result)
{
    const std::uint64_t size = source.Size();
    // The root is only a guess at N, and the exact test below decides. 32768 bytes give N = 128,
    // and 2 × 128 × 128 matches; 32770 bytes also give 128 but are refused. An empty file needs
    // its own test, since N = 0 would match.
    const auto side = static_cast<std::uint64_t>(std::llround(std::sqrt(static_cast<double>(size / 2))));
    if (size == 0 || 2 * side * side != size) {
        return "a raw heightmap holds N × N 16-bit words, and " + std::to_string(size) +
               " bytes is not 2 × N² for any N";
    }
    if (std::string refusal = SizeRefusal(side, side, 2); !refusal.empty()) {
        return refusal;
    }
    const int n = static_cast<int>(side);
    result.Width = n;
    result.Height = n;
    result.Bits = 16;
    result.Raw = true;
    Resampler resampler(n, n);
    std::vector<std::uint8_t> bytes(2 * side);
    std::vector<double> row(side);
    for (int y = 0; y < n; ++y) {
        // The size was taken before reading, so a file cut short since then, or a read error,
        // shows up here.
        if (std::fread(bytes.data(), 1, bytes.size(), source.Stream()) != bytes.size()) {
            return "the file ends before its picture does";
        }
        for (std::size_t x = 0; x < side; ++x) {
            // The second byte is the high one: 0x34, 0x12 becomes 0x1234, or 4660.
            row[x] = static_cast<double>(bytes[2 * x] | static_cast<unsigned>(bytes[2 * x + 1]) << 8U);
        }
        resampler.AddRow(y, row);
    }
    ToHeights(resampler.Result(), 65535.0, maxHeight, result);
    return {};
}

} // namespace

// Goes by the last extension alone and does not look at the content; a name without an extension
// counts as PNG.
HeightmapFormat FormatFromName(const std::filesystem::path& file)
{
    const std::string extension = Lower(file.extension().string());
    return extension == ".r16" || extension == ".raw" ? HeightmapFormat::Raw : HeightmapFormat::Png;
}

ImportedHeights ReadHeightmap(const std::filesystem::path& file, HeightmapFormat format, int maxHeight)
{
    ImportedHeights result;
    const auto fail = [&](const std::string& reason) {
        // Starting afresh drops the size and flags a reader may have set before it failed.
        result = ImportedHeights{};
        result.error = "Cannot import heights from " + file.string() + ": " + reason + ".";
        return result;
    };
    if (maxHeight < 1 || maxHeight > level::HeightMap::MaxHeight) {
        return fail("the maximum height must be 1 to 1024, not " + std::to_string(maxHeight));
    }
    SourceFile source(file);
    if (!source.Stream()) {
        return fail(source.Error());
    }
    const std::string error =
        format == HeightmapFormat::Raw ? ReadRaw(source, maxHeight, result) : ReadPng(source, maxHeight, result);
    if (!error.empty()) {
        return fail(error);
    }
    // Compared here because both readers have filled in the source's size by now.
    result.Resampled = result.Width != level::HeightMap::Size || result.Height != level::HeightMap::Size;
    result.ok = true;
    return result;
}

void ApplyHeights(const ImportedHeights& imported, level::HeightMap& map)
{
    // A failed import holds no heights, so this copies nothing and leaves the map as it was. The
    // smaller count also keeps the copy inside the map.
    std::copy_n(imported.Heights.begin(), std::min(imported.Heights.size(), level::HeightMap::CellCount),
                map.Cells().begin());
}

// Meant for a successful import, as a failed one would read "0 × 0, 0-bit". A 512 × 512 raw file
// gives "(512 × 512, 16-bit raw, resampled)".
std::string DescribeImport(const std::filesystem::path& file, const ImportedHeights& imported)
{
    std::string text =
        "Imported heights from " + file.filename().string() + " (" +
        SizeText(static_cast<std::uint64_t>(imported.Width), static_cast<std::uint64_t>(imported.Height)) + ", " +
        std::to_string(imported.Bits) + "-bit";
    if (imported.Raw) {
        text += " raw";
    }
    if (imported.Colour) {
        text += ", colour";
    }
    if (imported.Resampled) {
        text += ", resampled";
    }
    return text + ")";
}

} // namespace tervale::heightmap
