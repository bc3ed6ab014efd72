#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace tervale::files {

// Replaces a whole file so that a crash or a failure never leaves a mix of old
// and new: Prepare writes the bytes to a temporary file beside the target and
// flushes it to disk; Commit renames it over the target. An existing target
// keeps its permissions, and a symbolic link is written through to its target.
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

    // The file the rename replaces (the link's target for a symbolic link).
    const std::filesystem::path& Target() const { return m_target; }

    // Temporaries have names of this form: "." + target name + ".tervale-" + six characters.
    static bool IsTemporaryOf(const std::filesystem::path& target, const std::string& name);
    // Removes the temporaries an interrupted save left beside the target.
    static void RemoveStrayTemporaries(const std::filesystem::path& target);

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
};

// Writes bytes at an offset of a file in place (the file is created when
// missing and never truncated) and flushes them to disk. Remembers what it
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

} // namespace tervale::files
