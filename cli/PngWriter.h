#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tervale::cli {

// Encodes 24-bit RGB rows as a PNG file's bytes.
std::vector<std::uint8_t> EncodePng(const std::vector<std::uint8_t>& rgb, int width, int height);

// Writes the PNG so that a failure leaves no file behind; returns the reason on failure.
std::string WritePng(const std::filesystem::path& path, const std::vector<std::uint8_t>& rgb, int width, int height);

} // namespace tervale::cli
