#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "shell/Host.h"
#include "shell/MainModule.h"

namespace tervale::app::test {

namespace fs = std::filesystem;

struct ShownMessage {
    std::string text;
    std::string title;
    shell::MessageButtons buttons;
};

// An editor started in folders of its own: a program folder, a game folder
// with a levels folder holding levl2001, and a Wine prefix named by
// WINEPREFIX. Messages are recorded and answered from a script (OK, or Yes
// when the script is empty), and ending the program is only counted.
class EditorFixture : public ::testing::Test {
protected:
    EditorFixture();
    ~EditorFixture() override;

    // The game's install folder inside the prefix's drive C, and its levels.
    fs::path GameFolder() const { return m_temp / "prefix" / "drive_c" / "game"; }
    fs::path LevelsFolder() const { return GameFolder() / "levels"; }
    fs::path ProgramFolder() const { return m_temp / "program"; }
    fs::path Settings() const { return ProgramFolder() / "tervale.cfg"; }

    // Records the game's install folder in the prefix's registry.
    void RecordGameInRegistry();
    void WriteSetting(const std::string& section, const std::string& key, const std::string& value);
    // A first-run pack of our pictures in the program folder.
    void PutFirstRunPack();

    // Runs the start-up sequence.
    MainModule& Start();
    // Runs it for a game recorded in the registry and the settings, then
    // forgets the messages the start-up showed.
    void StartInstalled();
    MainModule& Editor() { return *m_editor; }
    MdiMain& Main() { return m_editor->mdiMain(); }

    std::vector<std::string> MessageTexts() const;

    tervale::test::TempFolder m_temp;
    std::vector<ShownMessage> m_messages;
    std::deque<shell::MessageAnswer> m_answers;
    int m_programEnds = 0;

private:
    std::unique_ptr<MainModule> m_editor;
    QByteArray m_oldPrefix;
};

} // namespace tervale::app::test
