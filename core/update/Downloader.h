#pragma once

#include <filesystem>
#include <string>

namespace tervale::update {

struct DownloadResult {
    bool ok = false;
    std::string error; // why the download failed, for the log of a test or a tool
    // The resource arrived but the destination could not be written: the
    // connection was fine, the local file is at fault.
    bool writeFailed = false;
};

// Fetches the resource at an address into a local file. The file is written
// only when the whole resource arrived; on failure it is left as it was.
// Nothing fetched is ever run.
class Downloader {
public:
    virtual ~Downloader() = default;
    virtual DownloadResult Fetch(const std::string& url, const std::filesystem::path& destination) = 0;
};

} // namespace tervale::update
