#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace tervale::files {

// Replaces a whole file so that a crash or a failure never leaves a mix of old
// and new: Prepare writes the bytes to a temporary file beside the target and
// flushes it to disk; Commit renames it over the target. Every file the editor
// and the command-line tool replace goes through here, so one rule holds:
// - a symbolic link is followed to its final target, which is replaced (the
//   temporary lies beside the target), and the link stays a link;
// - anything but an ordinary file (a device, FIFO, socket or folder) and a
//   file the running user may not write are refused, and nothing is written;
// - the replacement keeps the old file's permission bits;
// - temporaries an interrupted save left beside the target are removed.
// A temporary that was not committed is removed when the object goes.
class AtomicFile {
public:
    explicit AtomicFile(std::filesystem::path target);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Each returns an empty text on success, else the reason.
    std::string Prepare(std::span<const std::uint8_t> bytes);
    std::string Commit();
    void Discard();

    // Hands one piece of a file's bytes on; false when it could not be written.
    using PutBytes = std::function<bool(std::span<const std::uint8_t>)>;
    // As Prepare, for bytes made piece by piece, so a large file never has to
    // be held whole: write gives the pieces to put in order and returns an
    // empty text, or the reason it stopped. Either reason discards the
    // temporary; a failed put's own reason comes first.
    std::string PrepareFrom(const std::function<std::string(const PutBytes& put)>& write);

    // The file the rename replaces (the link's target for a symbolic link).
    const std::filesystem::path& Target() const { return m_target; }

    // Temporaries have names of this form: "." + target name + ".tervale-" + six characters.
    static bool IsTemporaryOf(const std::filesystem::path& target, const std::string& name);
    // Removes the temporaries an interrupted save left beside the target.
    static void RemoveStrayTemporaries(const std::filesystem::path& target);

    // The temporary a Prepare wrote, until it is committed or discarded.
    const std::filesystem::path& Temporary() const { return m_temporary; }

private:
    std::filesystem::path m_given;
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
};

// Writes bytes at an offset of a file in place (the file is created when
// missing and never truncated) and flushes them to disk. The file must be an
// ordinary file the running user may write, as for AtomicFile. Remembers what it
// overwrote, so Undo can put the file back as it was.
class InPlaceWrite {
public:
    std::string Apply(const std::filesystem::path& path, std::uint64_t offset, std::span<const std::uint8_t> bytes);
    void Undo();

private:
    std::filesystem::path m_path;
    std::uint64_t m_offset = 0;
    bool m_applied = false;
    bool m_created = false;
    std::uint64_t m_oldSize = 0;
    std::vector<std::uint8_t> m_oldBytes;
};

// Writes bytes as the whole of a file through AtomicFile, so that a failure
// leaves the old file (or none) in place. Returns an empty text on success,
// else the reason.
std::string WriteWholeFile(const std::filesystem::path& file, std::span<const std::uint8_t> bytes);

} // namespace tervale::files
