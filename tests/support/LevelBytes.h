#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "level/DatFormat.h"
#include "level/Level.h"

namespace tervale::test {

// Helpers that build level files byte by byte, independent of the writer.
void PutHeight(std::vector<std::uint8_t>& dat, int x, int y, std::int16_t height);
void PutRecord(std::vector<std::uint8_t>& dat, int slot, const level::ObjectRecord& record);

// A full-length .DAT whose uninterpreted ranges hold a pattern, with heights in
// 0..1024 and a few objects.
std::vector<std::uint8_t> SampleDat();
// A .HDR of the given size with a pattern, whose owned bytes 88..95 survive a
// load and save unchanged for SampleDat's objects.
std::vector<std::uint8_t> SampleHdr(std::size_t size = 120);

} // namespace tervale::test
