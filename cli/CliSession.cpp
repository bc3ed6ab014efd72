#include "CliSession.h"

#include <filesystem>

#include "CliHost.h"
#include "Commands.h"
#include "level/LevelFiles.h"

namespace tervale::cli {

bool LevelExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(level::FindLevelFiles(path).Dat, error);
}

void LoadLevelOrFail(Session& session, const std::string& path, bool draw, bool verbose)
{
    if (!LevelExists(path)) {
        Fail("no level " + path + ".DAT");
    }
    CliHost host(session.state, session.image, verbose, draw);
    const level::FileResult result =
        level::LoadLevel(path, session.state.Level, session.state.Map.Cache, host, level::LoadMode::ReadOnly);
    if (!result.ok) {
        Fail(result.error);
    }
}

void SaveLevelOrFail(Session& session, const std::string& path)
{
    CliHost host(session.state, session.image, false, false);
    const level::FileResult result = level::SaveLevel(path, session.state.Level, host);
    if (!result.ok) {
        Fail(result.error);
    }
}

} // namespace tervale::cli
