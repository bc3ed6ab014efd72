/*
 * Lays out a small game install inside a Wine prefix, points the process at it, and runs the real
 * editor there with message boxes replaced by a recorded script. The constructor must set
 * WINEPREFIX first, because each start builds its registry from the environment. Registry entries,
 * settings and scripted answers therefore go in before the start that should see them. Messages
 * and unused answers carry over from one start to the next unless a test clears them.
 */
#include "EditorFixture.h"

#include <QCoreApplication>

#include "LevelBytes.h"
#include "pack/FileEngine.h"
#include "registry/WineRegistry.h"
#include "settings/SettingsFile.h"

namespace tervale::app::test {

EditorFixture::EditorFixture() : m_oldPrefix(qgetenv("WINEPREFIX"))
{
    const fs::path prefix = m_temp / "prefix";
    fs::create_directories(LevelsFolder());
    fs::create_directories(prefix / "dosdevices");
    // The target is relative to dosdevices, so c: resolves to the prefix's drive_c, the parent of
    // the game folder.
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices" / "c:");
    tervale::test::WriteBytes(GameFolder() / "d3dquarr.exe", {0x4D, 0x5A});
    tervale::test::WriteBytes(LevelsFolder() / "levl2001.DAT", tervale::test::SampleDat());
    tervale::test::WriteBytes(LevelsFolder() / "levl2001.HDR", tervale::test::SampleHdr());
    const std::string emptyRegistry = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n";
    tervale::test::WriteBytes(prefix / "system.reg",
                              std::vector<std::uint8_t>(emptyRegistry.begin(), emptyRegistry.end()));
    fs::create_directories(ProgramFolder());
    qputenv("WINEPREFIX", QByteArray::fromStdString(prefix.string()));
}

EditorFixture::~EditorFixture()
{
    // The editor goes first, while its folders and WINEPREFIX are still in place.
    m_editor.reset();
    QCoreApplication::processEvents();
    qputenv("WINEPREFIX", m_oldPrefix);
}

void EditorFixture::RecordGameInRegistry()
{
    // After C++ escaping the file holds C:\\game\\, the registry's own escaping of C:\game\, which
    // the c: link turns into GameFolder().
    const std::string text = "WINE REGISTRY Version 2\n"
                             ";; All keys relative to \\\\Machine\n"
                             "\n"
                             "[Software\\\\Quillfen Productions Ltd\\\\Quarrow: The Beginning] 1700000000\n"
                             "\"InstallPath\"=\"C:\\\\game\\\\\"\n";
    tervale::test::WriteBytes(m_temp / "prefix" / "system.reg", std::vector<std::uint8_t>(text.begin(), text.end()));
}

void EditorFixture::WriteSetting(const std::string& section, const std::string& key, const std::string& value)
{
    // A failed assertion leaves only this function; the calling test runs on, marked as failed.
    ASSERT_TRUE(settings::WriteSetting(Settings(), section, key, value).ok);
}

void EditorFixture::PutFirstRunPack()
{
    pack::FileEngine packs;
    for (const char* picture : FirstRunPictures) {
        ASSERT_TRUE(packs.AddFile(ProgramFolder() / "data.kiv", fs::path(TERVALE_RESOURCES) / picture, picture).Ok());
    }
}

void EditorFixture::StartInstalled()
{
    RecordGameInRegistry();
    WriteSetting("options", "path", GameFolder().string());
    Start();
    m_messages.clear();
}

MainModule& EditorFixture::Start()
{
    ProgramFolders folders{ProgramFolder(), fs::path(TERVALE_RESOURCES) / "help"};
    // On a restart the new editor is constructed before the assignment destroys the old one.
    m_editor = std::make_unique<MainModule>(
        folders, std::make_unique<registry::WineRegistry>(registry::WineRegistry::FromEnvironment()));
    // Set before Main() so that start-up messages are caught too.
    m_editor->Host().SetAnswerer(
        [this](const std::string& text, const std::string& title, shell::MessageButtons buttons) {
            m_messages.push_back({text, title, buttons});
            // With {No} queued, the first message gets No and later ones the default for their
            // buttons.
            if (!m_answers.empty()) {
                const shell::MessageAnswer answer = m_answers.front();
                m_answers.pop_front();
                return answer;
            }
            return buttons == shell::MessageButtons::Ok ? shell::MessageAnswer::Ok : shell::MessageAnswer::Yes;
        });
    m_editor->mdiMain().SetProgramEnd([this] { ++m_programEnds; });
    m_editor->Main();
    return *m_editor;
}

std::vector<std::string> EditorFixture::MessageTexts() const
{
    std::vector<std::string> texts;
    for (const ShownMessage& message : m_messages) {
        texts.push_back(message.text);
    }
    return texts;
}

} // namespace tervale::app::test
