#pragma once

#include <filesystem>
#include <string>

namespace tervale::level {

// A pair the editor keeps aside to put back later (an autosave, a backup)
// stands for a whole level only when its files have a level's sizes: a .DAT
// of exactly dat::FileSize bytes and a .HDR holding at least the bytes up to
// hdr::EndOffset. A copy cut short would otherwise come back without a word
// as a map of water (heights read as 0) or with the alliance masks 0.
//
// Why the files at these paths cannot be such a pair, such as
// "20261213-142501.DAT is 1000 bytes; a level holds 192137", or empty when
// they can. A path that is empty or names nothing is not looked at: whether a
// file may be missing is the caller's rule.
std::string PairDamage(const std::filesystem::path& dat, const std::filesystem::path& hdr);

} // namespace tervale::level
