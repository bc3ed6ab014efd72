#include "pack/FileEngine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        return {false, {}, "not a file"};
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
      m_newUpperBound(other.m_newUpperBound), m_path(other.m_path), m_size(other.m_size)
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
    }
    return *this;
}

PackResult FileEngine::OpenPack(const fs::path& packPath)
{
    ClosePack();
    m_entries.clear();
    m_upperBound = 0;
    m_size = 0;
    m_path = files::ResolvePathNoCase(packPath);
    m_fd = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC); // never waits on a pipe
    if (m_fd < 0) {
        if (errno == ENOENT) {
            return WriteNewDirectory(m_path);
        }
        return Failure("cannot open " + m_path.string() + ": " + files::LastErrorText());
    }
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ClosePack();
        return Failure("cannot open " + m_path.string() + ": not a file");
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    std::array<std::uint8_t, pack::HeaderSize> header{}; // bytes past the end read as 0
    if (std::string reason = ReadExactly(m_fd, header.data(), std::min<std::uint64_t>(size, header.size()), 0);
        !reason.empty()) {
        ClosePack();
        return Failure("cannot read " + m_path.string() + ": " + reason);
    }
    if (const std::int32_t upperBound = ReadPackInt(header, 0); upperBound != 0) {
        return ReadDirectory(m_path, size, upperBound);
    }
    if (size > pack::HeaderSize) {
        // A directory is only ever written over an empty file, never over data.
        ClosePack();
        return Failure(m_path.string() + " is not a resource pack: it holds data but no directory");
    }
    return WriteNewDirectory(m_path);
}

void FileEngine::ClosePack()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

PackResult FileEngine::WriteNewDirectory(const fs::path& packPath)
{
    ClosePack();
    const std::int32_t upperBound = UpperBoundForNewPack();
    std::vector<PackEntry> entries(static_cast<std::size_t>(upperBound) + 1);
    const std::vector<std::uint8_t> bytes = EncodeDirectory(upperBound, entries);
    if (std::string reason = WriteWhole(packPath, bytes); !reason.empty()) {
        return Failure("cannot write " + packPath.string() + ": " + reason);
    }
    m_fd = ::open(packPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (m_fd < 0) {
        return Failure("cannot open " + packPath.string() + ": " + files::LastErrorText());
    }
    m_entries = std::move(entries);
    m_upperBound = upperBound;
    m_size = bytes.size();
    return {};
}

PackResult FileEngine::ReadDirectory(const fs::path& packPath, std::uint64_t fileSize, std::int32_t upperBound)
{
    if (upperBound < 0 || DirectorySize(upperBound) > fileSize) {
        ClosePack();
        return Failure(packPath.string() + " is a damaged pack: a directory of " +
                       std::to_string(static_cast<std::int64_t>(upperBound) + 1) + " entries does not fit in its " +
                       std::to_string(fileSize) + " bytes");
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
        return Failure(packPath.string() + " is a damaged pack: " + *damage);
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

PackResult FileEngine::ExtractFile(const fs::path& packPath, const std::string& name, const fs::path& destPath)
{
    if (PackResult opened = OpenPack(packPath); !opened.Ok()) {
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
    for (bool rebuilt = false;; rebuilt = true) {
        if (PackResult opened = OpenPack(packPath); !opened.Ok()) {
            return opened;
        }
        const auto same = [&name](const PackEntry& entry) { return entry.Name() == name; };
        if (std::any_of(m_entries.begin(), m_entries.end(), same)) {
            ClosePack();
            return {PackOutcome::AlreadyStored, {}};
        }
        const auto isFree = [](const PackEntry& entry) { return entry.IsFree(); };
        if (std::none_of(m_entries.begin(), m_entries.end(), isFree)) {
            ClosePack();
            if (rebuilt) {
                return Failure(m_path.string() + " is still full after it was rebuilt");
            }
            if (PackResult reorganised = ReorganisePack(packPath); !reorganised.Ok()) {
                return reorganised;
            }
            continue;
        }
        std::vector<std::uint8_t> packBytes;
        const PackResult read = ReadStored(0, m_size, packBytes);
        ClosePack();
        if (!read.Ok()) {
            return read;
        }
        std::vector<PackEntry> entries = m_entries;
        Store(entries, packBytes, {name, data.bytes});
        return CommitPack(m_path, m_upperBound, entries, std::move(packBytes));
    }
}

PackResult FileEngine::ReorganisePack(const fs::path& packPath)
{
    if (PackResult opened = OpenPack(packPath); !opened.Ok()) {
        return opened;
    }
    // Names in ascending order without regard to case (empty names first), by
    // the exchange over the full range each time; equal names keep the order
    // this procedure gives them.
    struct Item {
        std::string key;
        std::size_t index;
    };
    std::vector<Item> items;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        items.push_back({files::LowerCase(m_entries[i].Name()), i});
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        for (std::size_t j = 0; j < items.size(); ++j) {
            if (items[i].key < items[j].key) {
                std::swap(items[i], items[j]);
            }
        }
    }
    const bool full = std::none_of(m_entries.begin(), m_entries.end(), [](const PackEntry& e) { return e.IsFree(); });
    if (full) {
        m_newUpperBound = m_upperBound + pack::GrowBy;
    }

    // Each file keeps its own bytes, also where two names differ only in case.
    std::vector<StoredFile> files;
    for (const Item& item : items) {
        const PackEntry& entry = m_entries[item.index];
        const std::string name = entry.Name();
        const auto same = [&name](const StoredFile& file) { return file.name == name; };
        if (name.empty() || entry.IsFree() || std::any_of(files.begin(), files.end(), same)) {
            continue;
        }
        StoredFile file{name, {}};
        if (PackResult read = ReadStored(static_cast<std::uint64_t>(entry.DataOffset) - 1,
                                         static_cast<std::uint64_t>(entry.DataSize), file.bytes);
            !read.Ok()) {
            ClosePack();
            return read;
        }
        files.push_back(std::move(file));
    }
    ClosePack();

    std::int32_t upperBound = UpperBoundForNewPack();
    while (files.size() > static_cast<std::size_t>(upperBound) + 1) {
        upperBound += pack::GrowBy; // a new directory too small for the files grows as a full pack does
        m_newUpperBound = upperBound;
    }
    std::vector<PackEntry> entries(static_cast<std::size_t>(upperBound) + 1);
    std::vector<std::uint8_t> packBytes = EncodeDirectory(upperBound, entries);
    for (const StoredFile& file : files) {
        Store(entries, packBytes, file);
    }
    return CommitPack(m_path, upperBound, entries, std::move(packBytes));
}

void FileEngine::Store(std::vector<PackEntry>& entries, std::vector<std::uint8_t>& packBytes, const StoredFile& file)
{
    const auto slot = std::find_if(entries.begin(), entries.end(), [](const PackEntry& e) { return e.IsFree(); });
    const PackDateTime now = m_clock();
    slot->FileName = file.name;
    slot->DateAdded = FormatPackDate(now);
    slot->TimeAdded = FormatPackTime(now);
    slot->DataOffset = static_cast<std::int32_t>(std::min<std::uint64_t>(packBytes.size() + 1, LargestPack));
    slot->DataSize = static_cast<std::int32_t>(file.bytes.size());
    packBytes.insert(packBytes.end(), file.bytes.begin(), file.bytes.end());
    // Every addition writes the whole directory back with blank-padded names.
    for (PackEntry& entry : entries) {
        entry.FileName = PadPackName(entry.Name());
    }
}

std::int32_t FileEngine::UpperBoundForNewPack() const
{
    return m_newUpperBound != 0 ? m_newUpperBound : pack::DefaultUpperBound;
}

PackResult FileEngine::CommitPack(const fs::path& packPath, std::int32_t upperBound,
                                  const std::vector<PackEntry>& entries, std::vector<std::uint8_t> packBytes)
{
    if (packBytes.size() > LargestPack) {
        return Failure(packPath.string() + " would grow past the largest pack of 2 GiB");
    }
    const std::vector<std::uint8_t> directory = EncodeDirectory(upperBound, entries);
    std::copy(directory.begin(), directory.end(), packBytes.begin());
    if (std::string reason = WriteWhole(packPath, packBytes); !reason.empty()) {
        return Failure("cannot write " + packPath.string() + ": " + reason);
    }
    m_entries = entries;
    m_upperBound = upperBound;
    m_size = packBytes.size();
    return {};
}

} // namespace tervale::pack
