#include "pack/FileEngine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileKind.h"
#include "files/FileSystem.h"
#include "files/SafeWrite.h"
#include "files/TextFile.h"

namespace tervale::pack {
namespace fs = std::filesystem;

namespace {

// Data positions are signed 32-bit, so a pack cannot grow past this.
constexpr std::uint64_t LargestPack = 0x7FFFFFFF;

PackResult Failure(std::string error)
{
    return {PackOutcome::Failed, std::move(error)};
}

// Reads exactly size bytes at offset; the reason when that fails.
std::string ReadExactly(int fd, std::uint8_t* data, std::uint64_t size, std::uint64_t offset)
{
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, static_cast<std::size_t>(size), static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return files::LastErrorText();
        }
        if (got == 0) {
            return "the file ended early";
        }
        data += got;
        size -= static_cast<std::uint64_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return {};
}

files::FileBytes ReadWholeFile(const fs::path& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error) {
        return {false, {}, error.message()};
    }
    if (!fs::is_regular_file(status)) {
        return {false, {}, path.filename().string() + " is " + files::NonRegularKind(path) + ", not a file"};
    }
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        return {false, {}, error.message()};
    }
    if (size > LargestPack) {
        return {false, {}, "too large for a pack"};
    }
    return files::ReadFilePrefix(path, static_cast<std::size_t>(size), files::OpenMode::ReadOnly);
}

std::string WriteWhole(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    files::AtomicFile file(path);
    std::string reason = file.Prepare(bytes);
    return reason.empty() ? file.Commit() : reason;
}

} // namespace

PackDateTime LocalPackTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

FileEngine::FileEngine(PackClock clock) : m_clock(std::move(clock))
{
}

FileEngine::~FileEngine()
{
    ClosePack();
}

FileEngine::FileEngine(const FileEngine& other)
    : m_clock(other.m_clock), m_entries(other.m_entries), m_upperBound(other.m_upperBound),
      m_newUpperBound(other.m_newUpperBound), m_path(other.m_path), m_size(other.m_size), m_fresh(other.m_fresh)
{
}

FileEngine& FileEngine::operator=(const FileEngine& other)
{
    if (this != &other) {
        ClosePack();
        m_clock = other.m_clock;
        m_entries = other.m_entries;
        m_upperBound = other.m_upperBound;
        m_newUpperBound = other.m_newUpperBound;
        m_path = other.m_path;
        m_size = other.m_size;
        m_fresh = other.m_fresh;
    }
    return *this;
}

PackResult FileEngine::OpenPack(const fs::path& packPath, MissingPack missing)
{
    if (PackResult read = ReadPack(packPath, missing); !read.Ok() || !m_fresh) {
        return read;
    }
    // A pack is made only where there was none: a missing or empty file, or
    // one that holds no more than an empty header.
    const std::vector<std::uint8_t> bytes = EncodeDirectory(m_upperBound, m_entries);
    if (std::string reason = WriteWhole(m_path, bytes); !reason.empty()) {
        m_entries.clear();
        return Failure("cannot write " + m_path.string() + ": " + reason);
    }
    m_fresh = false;
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        return Failure("cannot open " + m_path.string() + ": " + files::LastErrorText());
    }
    return {};
}

void FileEngine::ClosePack()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PackResult FileEngine::ReadPack(const fs::path& packPath, MissingPack missing)
{
    ClosePack();
    m_entries.clear();
    m_upperBound = 0;
    m_size = 0;
    m_fresh = false;
    m_path = files::ResolvePathNoCase(packPath);
    files::OpenedFile opened = files::OpenRegularFile(m_path, O_RDONLY); // never waits on a pipe
    if (!opened.fd.IsOpen()) {
        if (opened.missing) {
            return NoPackYet(missing, "there is no such file");
        }
        return Failure("cannot open " + m_path.string() + ": " + opened.error);
    }
    m_fd = opened.fd.Release();
    const std::uint64_t size = opened.size;
    if (size < pack::HeaderSize && missing == MissingPack::Refuse) {
        ClosePack();
        return NoPackYet(missing, size == 0 ? "it is empty"
                                            : "it is " + std::to_string(size) + (size == 1 ? " byte" : " bytes") +
                                                  " long, shorter than the 4-byte header");
    }
    std::array<std::uint8_t, pack::HeaderSize> header{}; // bytes past the end read as 0
    if (std::string reason = ReadExactly(m_fd, header.data(), std::min<std::uint64_t>(size, header.size()), 0);
        !reason.empty()) {
        ClosePack();
        return Failure("cannot read " + m_path.string() + ": " + reason);
    }
    if (const std::int32_t upperBound = ReadPackInt(header, 0); upperBound != 0) {
        return ReadDirectory(size, upperBound);
    }
    ClosePack();
    if (size > pack::HeaderSize) {
        // A directory is only ever written over an empty file, never over data.
        return Failure(m_path.string() + " is not a pack: it holds data but no directory");
    }
    return NoPackYet(missing, size == 0 ? "it is empty" : "it has no directory");
}

PackResult FileEngine::NoPackYet(MissingPack missing, const std::string& why)
{
    if (missing == MissingPack::Refuse) {
        return Failure(m_path.string() + " is not a pack: " + why);
    }
    m_fresh = true;
    m_upperBound = UpperBoundForNewPack();
    m_entries.assign(static_cast<std::size_t>(m_upperBound) + 1, PackEntry{});
    m_size = DirectorySize(m_upperBound);
    return {};
}

PackResult FileEngine::ReadDirectory(std::uint64_t fileSize, std::int32_t upperBound)
{
    // Checked before anything is allocated: the header alone decides how much
    // a directory would take.
    std::string refusal;
    if (upperBound < 0) {
        refusal = " is a damaged pack: the directory size in its header is negative";
    } else if (upperBound > pack::MaxUpperBound) {
        refusal = " cannot be read as a pack: its header gives a directory of " +
                  std::to_string(static_cast<std::int64_t>(upperBound) + 1) + " entries, more than the " +
                  std::to_string(pack::MaxEntries) + " a pack may have";
    } else if (DirectorySize(upperBound) > fileSize) {
        refusal = " is a damaged pack: a directory of " + std::to_string(static_cast<std::int64_t>(upperBound) + 1) +
                  " entries does not fit in its " + std::to_string(fileSize) + " bytes";
    }
    if (!refusal.empty()) {
        ClosePack();
        return Failure(m_path.string() + refusal);
    }
    std::vector<std::uint8_t> directory;
    if (PackResult read = ReadStored(pack::HeaderSize, DirectorySize(upperBound) - pack::HeaderSize, directory);
        !read.Ok()) {
        ClosePack();
        return read;
    }
    std::vector<PackEntry> entries;
    entries.reserve(static_cast<std::size_t>(upperBound) + 1);
    for (std::size_t at = 0; at < directory.size(); at += pack::EntrySize) {
        entries.push_back(
            DecodePackEntry(std::span<const std::uint8_t, pack::EntrySize>(directory.data() + at, pack::EntrySize)));
    }
    if (const auto damage = FindDirectoryDamage(entries, fileSize)) {
        ClosePack();
        return Failure(m_path.string() + " is a damaged pack: " + *damage);
    }
    m_entries = std::move(entries);
    m_upperBound = upperBound;
    m_size = fileSize;
    return {};
}

PackResult FileEngine::ReadStored(std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& bytes) const
{
    bytes.resize(static_cast<std::size_t>(size));
    if (std::string reason = ReadExactly(m_fd, bytes.data(), size, offset); !reason.empty()) {
        return Failure("cannot read " + m_path.string() + ": " + reason);
    }
    return {};
}

PackResult FileEngine::ExtractFile(const fs::path& packPath, const std::string& name, const fs::path& destPath,
                                   MissingPack missing)
{
    if (PackResult opened = OpenPack(packPath, missing); !opened.Ok()) {
        return opened;
    }
    const std::string wanted = files::LowerCase(name);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(), [&wanted](const PackEntry& entry) {
        return !entry.IsFree() && files::LowerCase(entry.Name()) == wanted;
    });
    if (found == m_entries.end()) {
        ClosePack();
        return {PackOutcome::NotFound, {}};
    }
    std::vector<std::uint8_t> bytes;
    const PackResult read = ReadStored(static_cast<std::uint64_t>(found->DataOffset) - 1,
                                       static_cast<std::uint64_t>(found->DataSize), bytes);
    ClosePack();
    if (!read.Ok()) {
        return read;
    }
    const fs::path dest = files::ResolvePathNoCase(destPath);
    if (std::string reason = WriteWhole(dest, bytes); !reason.empty()) {
        return Failure("cannot write " + dest.string() + ": " + reason);
    }
    return {};
}

PackResult FileEngine::LoadImage(const fs::path& packPath, PackImage& image)
{
    if (PackResult read = ReadPack(packPath, MissingPack::Create); !read.Ok()) {
        return read;
    }
    if (m_fresh) {
        image = EmptyPack(m_upperBound);
        return {};
    }
    if (m_size > LargestPack) {
        ClosePack();
        return Failure(m_path.string() + " cannot be changed: it is larger than the largest pack of 2 GiB");
    }
    image.upperBound = m_upperBound;
    image.entries = m_entries;
    const PackResult read = ReadStored(0, m_size, image.bytes);
    ClosePack();
    return read;
}

PackResult FileEngine::AddFile(const fs::path& packPath, const fs::path& sourcePath, const std::string& name)
{
    if (name.empty() || name.size() > pack::NameSize || files::StripNul(name) != name) {
        return Failure("\"" + name +
                       "\" cannot be a stored name: it must have 1 to 255 characters, no NUL and no trailing blank");
    }
    const fs::path source = files::ResolvePathNoCase(sourcePath);
    const files::FileBytes data = ReadWholeFile(source);
    if (!data.ok) {
        return Failure("cannot read " + source.string() + ": " + data.error);
    }
    if (data.bytes.empty()) {
        // A size of 0 marks an entry as free, so an empty file cannot be stored.
        return Failure(source.string() + " is empty; a pack cannot store an empty file");
    }
    PackImage image;
    if (PackResult loaded = LoadImage(packPath, image); !loaded.Ok()) {
        return loaded;
    }
    const auto same = [&name](const PackEntry& entry) { return entry.Name() == name; };
    if (std::any_of(image.entries.begin(), image.entries.end(), same)) {
        return {PackOutcome::AlreadyStored, {}};
    }
    if (!image.HasFreeEntry()) {
        if (image.upperBound >= pack::MaxUpperBound) {
            return Failure(m_path.string() + " is full: a pack holds at most " + std::to_string(pack::MaxEntries) +
                           " files");
        }
        if (PackResult rebuilt = Rebuild(image); !rebuilt.Ok()) {
            return rebuilt;
        }
        if (!image.HasFreeEntry()) {
            return Failure(m_path.string() + " is still full after it was rebuilt");
        }
    }
    if (image.bytes.size() + data.bytes.size() > LargestPack) {
        return Failure(m_path.string() + " would grow past the largest pack of 2 GiB");
    }
    StoreFile(image, name, data.bytes, m_clock());
    return CommitPack(image);
}

PackResult FileEngine::ReorganisePack(const fs::path& packPath)
{
    PackImage image;
    if (PackResult loaded = LoadImage(packPath, image); !loaded.Ok()) {
        return loaded;
    }
    if (PackResult rebuilt = Rebuild(image); !rebuilt.Ok()) {
        return rebuilt;
    }
    return CommitPack(image);
}

PackResult FileEngine::Rebuild(PackImage& image)
{
    if (!image.HasFreeEntry()) {
        m_newUpperBound = std::min(image.upperBound + pack::GrowBy, pack::MaxUpperBound);
    }
    std::int32_t upperBound = UpperBoundForNewPack();
    const std::size_t used = image.UsedEntries();
    while (used > static_cast<std::size_t>(upperBound) + 1) {
        // A new directory too small for the files grows as a full pack does.
        upperBound = std::min(upperBound + pack::GrowBy, pack::MaxUpperBound);
        m_newUpperBound = upperBound;
    }
    std::uint64_t size = DirectorySize(upperBound);
    for (const PackEntry& entry : image.entries) {
        size += entry.IsFree() ? 0 : static_cast<std::uint64_t>(entry.DataSize);
    }
    if (size > LargestPack) {
        return Failure(m_path.string() + " cannot be rebuilt: it would grow past the largest pack of 2 GiB");
    }
    PackImage rebuilt = RebuiltPack(image, upperBound, m_clock());
    if (const auto lost = FindLostEntry(image, rebuilt)) {
        return Failure(m_path.string() + " was left as it was: its rebuild would lose " + *lost);
    }
    image = std::move(rebuilt);
    return {};
}

std::int32_t FileEngine::UpperBoundForNewPack() const
{
    return m_newUpperBound != 0 ? m_newUpperBound : pack::DefaultUpperBound;
}

PackResult FileEngine::CommitPack(PackImage& image)
{
    if (image.bytes.size() > LargestPack) {
        return Failure(m_path.string() + " would grow past the largest pack of 2 GiB");
    }
    WriteDirectory(image);
    if (std::string reason = WriteWhole(m_path, image.bytes); !reason.empty()) {
        return Failure("cannot write " + m_path.string() + ": " + reason);
    }
    m_entries = std::move(image.entries);
    m_upperBound = image.upperBound;
    m_size = image.bytes.size();
    m_fresh = false;
    return {};
}

} // namespace tervale::pack
