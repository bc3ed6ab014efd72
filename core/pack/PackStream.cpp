/*
 * Moves pack data between file descriptors and a put callback through buffers of bounded size. The
 * copying, comparing and directory reading loops all rest on ReadExactly, which turns short reads
 * into full ones or a reason. Writers hand their pieces to a callback whose refusal ends the work
 * at once. GatheredPut can sit in front of such a callback to join small pieces, and needs a final
 * Flush or its last bytes never go out.
 */
#include "pack/PackStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

#include "files/FileSystem.h"

namespace tervale::pack {

namespace {

// A buffer for one piece of a copy of size bytes: small copies take little.
std::vector<std::uint8_t> PieceBuffer(std::uint64_t size)
{
    return std::vector<std::uint8_t>(static_cast<std::size_t>(std::min<std::uint64_t>(size, PieceSize)));
}

} // namespace

bool GatheredPut::Put(std::span<const std::uint8_t> bytes)
{
    // What was gathered goes out first, so bytes keep their order. A piece of PieceSize or more
    // therefore finds the buffer empty below and can go straight to m_put without being copied.
    if (m_gathered.size() + bytes.size() > PieceSize && !Flush()) {
        return false;
    }
    if (bytes.size() >= PieceSize) {
        return m_put(bytes);
    }
    m_gathered.insert(m_gathered.end(), bytes.begin(), bytes.end());
    return true;
}

bool GatheredPut::Flush()
{
    const bool put = m_gathered.empty() || m_put(m_gathered);
    // Cleared even when the write was refused: the bytes are dropped, and a second Flush would
    // report success, so the first false must end the work.
    m_gathered.clear();
    return put;
}

std::string ReadExactly(int fd, std::uint8_t* data, std::uint64_t size, std::uint64_t offset)
{
    // pread may return fewer bytes than asked, so each round moves data and offset on by what
    // arrived. It leaves the descriptor's own file position alone.
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, static_cast<std::size_t>(size), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return files::LastErrorText();
        }
        // Zero bytes with some still wanted means end of file; without this test the loop would
        // never end.
        if (got == 0) {
            return "the file ended early";
        }
        data += got;
        size -= static_cast<std::uint64_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return {};
}

bool CopyBytes(int fd, std::uint64_t offset, std::uint64_t size, const PutBytes& put, std::string& readError)
{
    std::vector<std::uint8_t> piece = PieceBuffer(size);
    for (std::uint64_t done = 0; done < size;) {
        // The last piece may be shorter: 600 KiB goes as 256, 256 and 88 KiB. A size of 0 skips
        // the loop and succeeds without calling put.
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, piece.size()));
        // Set anew for each piece, so it is empty when put was what refused.
        readError = ReadExactly(fd, piece.data(), length, offset + done);
        if (!readError.empty() || !put(std::span<const std::uint8_t>(piece.data(), length))) {
            return false;
        }
        done += length;
    }
    return true;
}

bool SameBytes(int a, std::uint64_t offsetA, int b, std::uint64_t offsetB, std::uint64_t size)
{
    std::vector<std::uint8_t> pieceA = PieceBuffer(size);
    std::vector<std::uint8_t> pieceB = PieceBuffer(size);
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(size - done, pieceA.size()));
        // Both reads must succeed before memcmp, or it would compare bytes left from an earlier
        // piece.
        if (!ReadExactly(a, pieceA.data(), length, offsetA + done).empty() ||
            !ReadExactly(b, pieceB.data(), length, offsetB + done).empty() ||
            std::memcmp(pieceA.data(), pieceB.data(), length) != 0) {
            return false;
        }
        done += length;
    }
    return true;
}

std::string ReadEntries(int fd, std::int32_t upperBound, const std::function<void(std::size_t, PackEntry&&)>& take)
{
    const auto count = static_cast<std::size_t>(upperBound) + 1;
    std::vector<std::uint8_t> piece(std::min(count, PieceEntries) * pack::EntrySize);
    for (std::size_t first = 0; first < count;) {
        const std::size_t entries = std::min(count - first, PieceEntries);
        if (std::string reason =
                ReadExactly(fd, piece.data(), entries * pack::EntrySize, pack::HeaderSize + first * pack::EntrySize);
            !reason.empty()) {
            // Entries of earlier pieces have already gone to take by now, so a caller must discard
            // them on failure.
            return reason;
        }
        for (std::size_t i = 0; i < entries; ++i) {
            take(first + i, DecodePackEntry(std::span<const std::uint8_t, pack::EntrySize>(
                                piece.data() + i * pack::EntrySize, pack::EntrySize)));
        }
        first += entries;
    }
    return {};
}

bool PutDirectory(std::int32_t upperBound, const std::function<PackEntry(std::size_t)>& entryAt, const PutBytes& put)
{
    std::uint8_t header[pack::HeaderSize];
    WritePackInt(header, 0, upperBound);
    if (!put(header)) {
        return false;
    }
    const auto count = static_cast<std::size_t>(upperBound) + 1;
    std::vector<std::uint8_t> piece(std::min(count, PieceEntries) * pack::EntrySize);
    for (std::size_t first = 0; first < count;) {
        const std::size_t entries = std::min(count - first, PieceEntries);
        for (std::size_t i = 0; i < entries; ++i) {
            // Encoding fills all 281 bytes of an entry, so nothing of the previous piece stays in
            // the reused buffer.
            EncodePackEntry(entryAt(first + i), std::span<std::uint8_t, pack::EntrySize>(
                                                    piece.data() + i * pack::EntrySize, pack::EntrySize));
        }
        if (!put(std::span<const std::uint8_t>(piece.data(), entries * pack::EntrySize))) {
            return false;
        }
        first += entries;
    }
    return true;
}

} // namespace tervale::pack
