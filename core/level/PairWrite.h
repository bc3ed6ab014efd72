#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "level/HdrFormat.h"
#include "level/LevelFiles.h"

namespace tervale::level {

// What a write changes of a pair: the .DAT whole, and the .HDR either in its
// eight owned bytes (a save, every other byte kept) or whole (a restore).
struct PairChange {
    std::optional<std::vector<std::uint8_t>> dat;
    std::optional<std::array<std::uint8_t, hdr::OwnedSize>> hdrOwnedBytes;
    std::optional<std::vector<std::uint8_t>> hdrWhole;
};

// Writes the change so that the pair is all old or all new whatever happens:
// the new files wait flushed in temporaries while a journal records what the
// .HDR was and what each temporary is; then the .HDR is written and the .DAT
// renamed in, and the journal goes. A failure undoes the steps taken and
// leaves the old pair; a kill leaves the journal, which the next load settles.
// A change of one file alone needs no journal. The caller holds the pair's
// exclusive lock. Returns an empty text, or "cannot write FILE (reason)" and
// the like.
std::string WritePair(const LevelFilePaths& files, const PairChange& change);

} // namespace tervale::level
