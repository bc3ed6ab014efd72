// The level pair: a .HDR and a .DAT made from the input are loaded as the
// editor loads them (with the redraw that follows), saved without edits, and
// loaded and saved once more.
//
// Properties: loading never fails on an existing pair; after the redraw every
// height is in 0..1024; the save succeeds and the new .DAT is the old one
// (cut to or padded with zeros to its fixed size) with only the out-of-range
// heights changed, to their clamped values; the .HDR keeps every byte outside
// the eight the editor owns; and the pair the editor wrote saves to itself.
//
// Input: two bytes giving the .HDR's length, the .HDR, then the .DAT.

#include <algorithm>

#include "FuzzSupport.h"
#include "level/DatFormat.h"
#include "level/HdrFormat.h"
#include "level/LevelFiles.h"
#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "shell/ProgramState.h"

namespace {

using namespace tervale;
using fuzz::Bytes;
using fuzz::Require;

struct Session {
    Session()
    {
        host.onRedraw = [this] { mapview::RedrawMap(state.Level, state.Map, state.Random, image, host); };
    }
    shell::ProgramState state;
    mapview::MapImage image;
    fuzz::RedrawingHost host;
};

struct SavedPair {
    Bytes dat;
    Bytes hdr;
};

// One program state for the whole run, as in the editor, where every level is
// loaded into the same state.
SavedPair LoadAndSave(const std::string& path)
{
    static Session session;
    Require(level::LoadLevel(path, session.state.Level, session.state.Map.Cache, session.host).ok,
            "an existing pair loads");
    const auto heights = session.state.Level.Map.Cells();
    Require(std::all_of(
                heights.begin(), heights.end(),
                [](std::int16_t h) { return h >= level::HeightMap::MinHeight && h <= level::HeightMap::MaxHeight; }),
            "every height is in 0..1024 after the redraw");
    Require(level::SaveLevel(path, session.state.Level, session.host).ok, "a loaded level saves");
    return {fuzz::ReadAll(path + ".DAT"), fuzz::ReadAll(path + ".HDR")};
}

// The .DAT a save must write for a loaded .DAT: the same bytes, fixed size,
// heights clamped.
Bytes ExpectedDat(std::span<const std::uint8_t> dat)
{
    Bytes expected(level::dat::FileSize, 0);
    std::copy_n(dat.begin(), std::min(dat.size(), expected.size()), expected.begin());
    for (int x = 1; x <= level::HeightMap::Size; ++x) {
        for (int y = 1; y <= level::HeightMap::Size; ++y) {
            const std::size_t offset = level::dat::HeightOffset(x, y);
            const auto height = static_cast<std::int16_t>(expected[offset] | expected[offset + 1] << 8);
            const auto clamped = static_cast<std::uint16_t>(
                std::clamp(height, level::HeightMap::MinHeight, level::HeightMap::MaxHeight));
            expected[offset] = static_cast<std::uint8_t>(clamped & 0xFFU);
            expected[offset + 1] = static_cast<std::uint8_t>(clamped >> 8U);
        }
    }
    return expected;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::ClearScratch();
    fuzz::InputReader input({data, size});
    const std::span<const std::uint8_t> hdr = input.Piece();
    const std::span<const std::uint8_t> dat = input.Rest();
    const std::string path = (fuzz::Scratch() / "levl2001").string();
    fuzz::WriteAll(path + ".HDR", hdr);
    fuzz::WriteAll(path + ".DAT", dat);

    const SavedPair first = LoadAndSave(path);
    Require(first.dat == ExpectedDat(dat), "the .DAT saves unchanged but for clamped heights");
    Require(first.hdr.size() == std::max(hdr.size(), level::hdr::EndOffset), "the .HDR keeps its length");
    for (std::size_t i = 0; i < hdr.size(); ++i) {
        if (i < level::hdr::PlayerCountOffset || i >= level::hdr::EndOffset) {
            Require(first.hdr[i] == hdr[i], "the .HDR keeps the bytes the editor does not own");
        }
    }

    // The script numbers are stored as read; a byte past the end of the file
    // repeats the last one read from 89 on, or is 0.
    for (std::size_t i = level::hdr::ScriptsOffset; i < level::hdr::MasksOffset; ++i) {
        const std::uint8_t read = i < hdr.size()                           ? hdr[i]
                                  : hdr.size() > level::hdr::ScriptsOffset ? hdr[hdr.size() - 1]
                                                                           : 0;
        Require(first.hdr[i] == read, "the script numbers save as they were read");
    }

    const SavedPair second = LoadAndSave(path);
    Require(second.dat == first.dat && second.hdr == first.hdr, "a saved pair saves to itself");
    return 0;
}
