#pragma once

#include "shell/ProgramState.h"

namespace tervale::app {

class QtHost;

// The File menu's picture commands. Each asks for a file (starting in the
// levels folder), tells what it did in the status bar and a failure in a
// message naming the file and the reason.

// Asks for a heightmap and the height its white becomes (1..1024, 1024
// preset), replaces the level's heights with it and redraws the map. Nothing
// but the heights changes; the level is saved by the next Save.
void ImportHeightmap(shell::ProgramState& state, QtHost& host);

// Writes the heights as a 128 × 128 16-bit greyscale PNG, or as raw 16-bit
// words for a name ending in .r16 or .raw.
void ExportHeightmap(const shell::ProgramState& state, QtHost& host);

// Writes the map picture as a 512 × 512 PNG, drawn afresh as tervale-cli's
// render draws it (in the current mode).
void ExportMapPicture(const shell::ProgramState& state, QtHost& host);

} // namespace tervale::app
