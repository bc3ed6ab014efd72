#pragma once

#include <string>

#include "RecordingHost.h"
#include "level/LevelFiles.h"
#include "mapview/MapImage.h"
#include "mapview/MapRenderer.h"
#include "shell/ProgramState.h"

namespace tervale::test {

// The program state with a recording host whose redraws paint a map picture,
// as the editor's do.
struct LevelSession {
    LevelSession()
    {
        host.onRedraw = [this] { mapview::RedrawMap(state.Level, state.Map, state.Random, image, host); };
    }

    level::FileResult Load(const std::string& path, level::LoadMode mode = level::LoadMode::Editor)
    {
        return level::LoadLevel(path, state.Level, state.Map.Cache, host, mode);
    }
    level::FileResult Save(const std::string& path) { return level::SaveLevel(path, state.Level, host); }

    shell::ProgramState state;
    mapview::MapImage image;
    RecordingHost host;
};

} // namespace tervale::test
