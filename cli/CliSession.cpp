#include "CliSession.h"

#include <filesystem>
#include <iostream>

#include "CliHost.h"
#include "Commands.h"
#include "level/LevelFiles.h"
#include "level/SaveJournal.h"

namespace tervale::cli {
namespace {

// What a load or save did besides its work (a killed save settled, a .DAT of
// the wrong length) goes to standard error, whatever the command prints.
void ReportNotices(const std::vector<std::string>& notices)
{
    for (const std::string& notice : notices) {
        std::cerr << "tervale-cli: " << notice << '\n';
    }
}

} // namespace

bool LevelExists(const std::string& path)
{
    // A pair whose first save was killed has only its journal so far; the
    // load settles it.
    std::error_code error;
    const std::filesystem::path dat = level::FindLevelFiles(path).Dat;
    return std::filesystem::exists(dat, error) || std::filesystem::exists(level::JournalPath(dat), error);
}

void HoldForSaving(Session& session, const std::string& path)
{
    session.saving.emplace(level::FindLevelFiles(path).Dat, level::PairLock::Mode::Exclusive);
    if (!session.saving->Held()) {
        Fail("cannot save " + path + ": " + session.saving->Problem());
    }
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
    ReportNotices(result.notices);
}

void SaveLevelOrFail(Session& session, const std::string& path)
{
    CliHost host(session.state, session.image, false, false);
    const level::FileResult result = level::SaveLevel(path, session.state.Level, host);
    if (!result.ok) {
        Fail(result.error);
    }
    ReportNotices(result.notices);
}

} // namespace tervale::cli
