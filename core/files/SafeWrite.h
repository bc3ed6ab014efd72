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
//   temporary lies beside the target), and the link stays a link; a chain of
//   more than 40 links, or a loop, is refused ("NAME: too many levels of
//   links") and nothing is written;
// - anything but an ordinary file (a device, FIFO, socket or folder) and a
//   file the running user may not write are refused, and nothing is written;
// - the replacement keeps the old file's permission bits, and its owner and
//   group where the running user may set them (root saving another's file);
// - temporaries that an interrupted write left beside the target are removed,
//   once the process that made them is gone.
// A temporary that was not committed is removed when the object goes.
//
// Files the editor keeps for itself beside a level (journals) are never
// reached through a link: with Links::Refuse the target must be nothing yet or
// an ordinary file of one link, else it is refused and left alone.
class AtomicFile {
public:
    enum class Links { Follow, Refuse };
    explicit AtomicFile(std::filesystem::path target, Links links = Links::Follow);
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

    // A new file (one the target names nothing yet) gets the owner and group
    // of this file instead of the running user's, where that may be set.
    void SetOwnerLike(std::filesystem::path reference) { m_ownerReference = std::move(reference); }

    // Temporaries have names of this form: "." + target name + ".tervale-" +
    // the writing process's id + "-" + six characters. (Older versions wrote
    // no process id: "." + target name + ".tervale-" + six characters.)
    static bool IsTemporaryOf(const std::filesystem::path& target, const std::string& name);
    // The process that made a temporary of that name, or 0 when the name does not say.
    static long CreatorOf(const std::filesystem::path& target, const std::string& name);
    // Removes the temporaries an interrupted write left beside the target: only
    // ordinary files, and only those whose maker is no longer running. Anything
    // else of that name (a link, a folder, a second name of another file) is
    // left alone.
    static void RemoveStrayTemporaries(const std::filesystem::path& target);

    // The temporary a Prepare wrote, until it is committed or discarded.
    const std::filesystem::path& Temporary() const { return m_temporary; }
    // The temporary's device and inode, as Prepare made it.
    std::uint64_t TemporaryDevice() const { return m_device; }
    std::uint64_t TemporaryInode() const { return m_inode; }

private:
    std::filesystem::path m_given;
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::filesystem::path m_ownerReference;
    std::string m_targetProblem; // why the target cannot be written at all (a loop of links)
    Links m_links = Links::Follow;
    std::uint64_t m_device = 0;
    std::uint64_t m_inode = 0;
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
