#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "files/SafeWrite.h"
#include "pack/ResourcePack.h"

namespace tervale::pack {

// Packs are read, written and compared a piece at a time, so that what a run
// holds does not grow with the pack: a piece of stored bytes is at most
// PieceSize, a piece of directory at most PieceEntries entries.
inline constexpr std::size_t PieceSize = 256 * 1024;
inline constexpr std::size_t PieceEntries = 1024;

using PutBytes = files::AtomicFile::PutBytes;

// Passes pieces on to put gathered into writes of about PieceSize, so that a
// pack of many small files does not cost a write for each of them. Flush
// hands on what is left.
class GatheredPut {
public:
    explicit GatheredPut(const PutBytes& put) : m_put(put) {}
    bool Put(std::span<const std::uint8_t> bytes);
    bool Flush();

private:
    const PutBytes& m_put;
    std::vector<std::uint8_t> m_gathered;
};

// Reads exactly size bytes at offset; empty, or the reason it could not.
std::string ReadExactly(int fd, std::uint8_t* data, std::uint64_t size, std::uint64_t offset);

// Hands the size bytes at offset of fd to put, piece by piece. False when it
// stopped: after a failed read, whose reason is left in readError, or when put
// refused a piece (its writer knows why).
bool CopyBytes(int fd, std::uint64_t offset, std::uint64_t size, const PutBytes& put, std::string& readError);

// Whether the size bytes at offsetA of a equal those at offsetB of b; a read
// that fails counts as a difference.
bool SameBytes(int a, std::uint64_t offsetA, int b, std::uint64_t offsetB, std::uint64_t size);

// Reads the entries 0..upperBound of the directory in fd and hands each to
// take with its index, in order. Empty, or the reason a read failed.
std::string ReadEntries(int fd, std::int32_t upperBound, const std::function<void(std::size_t, PackEntry&&)>& take);

// Writes a header of upperBound and the entries 0..upperBound, entry i as
// entryAt(i) gives it. False when put refused a piece.
bool PutDirectory(std::int32_t upperBound, const std::function<PackEntry(std::size_t)>& entryAt, const PutBytes& put);

} // namespace tervale::pack
