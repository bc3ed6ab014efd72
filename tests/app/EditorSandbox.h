#pragma once

// A game folder with one level, a Wine prefix whose registry names it, and a
// program folder whose tervale.cfg points at it: what the editor needs to
// start and open a level as a program of its own, without asking anything.
#include <filesystem>
#include <string>

#include "CommandRun.h"
#include "LevelBytes.h"
#include "TextFiles.h"

namespace tervale::test {

struct EditorSandbox {
    std::filesystem::path Prefix;
    std::filesystem::path Game;

    // Makes the prefix and the game under root, and the settings in the program folder.
    EditorSandbox(const std::filesystem::path& root, const std::filesystem::path& program)
        : Prefix(root / "prefix"), Game(Prefix / "drive_c" / "game")
    {
        namespace fs = std::filesystem;
        fs::create_directories(Game / "levels");
        fs::create_directories(Prefix / "dosdevices");
        fs::create_directories(program);
        fs::create_directory_symlink("../drive_c", Prefix / "dosdevices" / "c:");
        WriteText(Prefix / "system.reg", "WINE REGISTRY Version 2\n"
                                         ";; All keys relative to \\\\Machine\n"
                                         "\n"
                                         "[Software\\\\Quillfen Productions Ltd\\\\Quarrow: The Beginning] 1700000000\n"
                                         "\"InstallPath\"=\"C:\\\\game\\\\\"\n");
        WriteText(Game / "d3dquarr.exe", "MZ");
        WriteBytes(Game / "levels" / "levl2001.DAT", SampleDat());
        WriteBytes(Game / "levels" / "levl2001.HDR", SampleHdr());
        WriteText(program / "tervale.cfg", "[SECTION=OPTIONS]\r\nPATH=" + Game.string() + "\r\n[EOS]\r\n");
    }

    // The environment the editor runs in: offscreen, with this prefix.
    std::string Environment() const { return "QT_QPA_PLATFORM=offscreen WINEPREFIX='" + Prefix.string() + "'"; }

    // Starts an editor with --quit-after-first-paint; exitCode is -1 when it
    // did not exit by itself within a minute.
    static CliRun RunToFirstPaint(const std::filesystem::path& editor, const std::string& environment)
    {
        CliRun run = RunCommandAsIs("env -u WAYLAND_DISPLAY " + environment + " timeout -s KILL 60 '" +
                                    editor.string() + "' --quit-after-first-paint 2>&1");
        if (run.exitCode == 137) {
            run.exitCode = -1;
        }
        return run;
    }
};

} // namespace tervale::test
