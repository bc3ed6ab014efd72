// The main window's level file commands: Save, Open, New level, Save As and
// the recent levels, and the question that guards unsaved changes.
#include <QAction>
#include <QMenu>
#include <QTimer>

#include <filesystem>

#include "autosave/Autosave.h"
#include "backup/BackupSave.h"
#include "level/LevelFiles.h"
#include "level/LevelPairCommands.h"
#include "settings/RecentLevels.h"
#include "settings/SettingsReader.h"
#include "shell/GameFolder.h"
#include "shell/MdiMain.h"
#include "shell/NumberText.h"
#include "shell/QtHost.h"

namespace tervale::app {
namespace {

const std::string AppTitle = "Tervale";
const char LevelFilter[] = "Quarrow 3 Levels|*.DAT";

// The path chosen in the open dialog as the load takes it: lower case, and
// without a final ".dat". Level files are matched without regard to case, so
// the lower-case path still finds the files as they are spelled on disk.
std::string LevelPathFromChosenFile(std::string path)
{
    for (char& c : path) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (path.ends_with(".dat")) {
        path.resize(path.size() - 4);
    }
    return path;
}

} // namespace

bool MdiMain::HasUnsavedChanges() const
{
    return m_state.Saved.Differs(m_state.Level);
}

void MdiMain::UpdateModified()
{
    setWindowModified(HasUnsavedChanges());
    UpdateUndoItems();
}

void MdiMain::LevelMatchesFiles()
{
    m_state.Saved.Remember(m_state.Level);
    m_history->MarkClean();
    UpdateModified();
}

void MdiMain::WholeLevelChanged()
{
    m_tools.Editor->UpdateInfo();
    UpdateModified();
}

bool MdiMain::SettleUnsavedChanges()
{
    if (!HasUnsavedChanges()) {
        return true;
    }
    switch (m_host.ShowMessage("Save changes to " + m_state.Level.CurrentLevelPath + "?", AppTitle,
                               shell::MessageButtons::YesNoCancel)) {
    case shell::MessageAnswer::Yes:
        // A save that fails has said why; the level stays so nothing is lost.
        if (!backup::SaveLevelWithBackup(m_state.Level.CurrentLevelPath, m_state.Level, m_host, m_folders.Program).ok) {
            return false;
        }
        LevelMatchesFiles();
        DropAutosave(m_state.Level.CurrentLevelPath);
        return true;
    case shell::MessageAnswer::No: DropAutosave(m_state.Level.CurrentLevelPath); return true;
    default: return false;
    }
}

void MdiMain::mnuSave_Click()
{
    if (backup::SaveLevelWithBackup(m_state.Level.CurrentLevelPath, m_state.Level, m_host, m_folders.Program).ok) {
        LevelMatchesFiles();
        DropAutosave(m_state.Level.CurrentLevelPath);
    }
}

bool MdiMain::OpenLevel(const std::string& levelPath)
{
    const level::FileResult loaded = level::LoadLevel(levelPath, m_state.Level, m_state.Map.Cache, m_host);
    // The slots now belong to another level: a selection kept from the old one
    // would take the object editor's fields on the next click.
    m_state.Map.SelectedObject = 0;
    m_state.Map.SelectedObjects.Clear();
    m_state.Map.HoverObject = 0;
    // Another level: the steps of the old one cannot be undone into it.
    m_history->Clear();
    if (loaded.ok) {
        m_state.Saved.Remember(m_state.Level);
        if (level::LevelExists(levelPath)) {
            RememberRecent(levelPath);
        }
    }
    WholeLevelChanged();
    return loaded.ok;
}

void MdiMain::mnuOpen_Click()
{
    if (!SettleUnsavedChanges()) {
        return;
    }
    const std::optional<std::string> chosen = m_host.AskOpenFile(m_state.LevelsFolder, QtFileFilter(LevelFilter));
    if (!chosen) {
        return;
    }
    OpenLevel(LevelPathFromChosenFile(*chosen));
}

void MdiMain::mnuNew_Click()
{
    if (!SettleUnsavedChanges()) {
        return;
    }
    const std::optional<std::string> name =
        m_host.AskText("Name of the new level in " + m_state.LevelsFolder + ":", "New level");
    if (!name) {
        return;
    }
    if (level::CreateLevel(m_state.LevelsFolder, *name, m_state.Level, m_state.Map.Cache, m_host).ok) {
        m_state.Map.SelectedObject = 0;
        m_state.Map.SelectedObjects.Clear();
        m_state.Map.HoverObject = 0;
        m_history->Clear();
        LevelMatchesFiles();
        RememberRecent(m_state.Level.CurrentLevelPath);
        WholeLevelChanged();
    }
}

void MdiMain::mnuSaveAs_Click()
{
    const std::optional<std::string> chosen =
        m_host.AskSaveFile(m_state.LevelsFolder, QtFileFilter(LevelFilter), "Save level as", "DAT", false);
    if (!chosen) {
        return;
    }
    const std::string path = level::WithoutLevelExtension(*chosen);
    const level::LevelFilePaths target = level::FindLevelFiles(path);
    const level::LevelFilePaths current = level::FindLevelFiles(m_state.Level.CurrentLevelPath);
    std::error_code error;
    const bool replacesOther = level::LevelExists(path) && !std::filesystem::equivalent(target.Dat, current.Dat, error);
    if (replacesOther && m_host.ShowMessage("The level " + path + " already exists. Replace it?", AppTitle,
                                            shell::MessageButtons::YesNo) != shell::MessageAnswer::Yes) {
        return;
    }
    const std::string oldPath = m_state.Level.CurrentLevelPath;
    if (backup::SaveLevelAsWithBackup(path, m_state.Level, m_host, m_folders.Program).ok) {
        LevelMatchesFiles();
        DropAutosave(oldPath);
        RememberRecent(path);
    }
}

void MdiMain::mnuRecent_Click(const std::string& levelPath)
{
    if (!level::LevelExists(levelPath)) {
        settings::RecentLevels recent = settings::RecentLevels::Read(m_folders.Program / shell::SettingsFileName);
        recent.Remove(levelPath);
        (void)recent.Write(m_folders.Program / shell::SettingsFileName);
        FillRecentMenu();
        m_host.ShowMessage(levelPath + " no longer exists, so it was taken off the recent levels.", AppTitle,
                           shell::MessageButtons::Ok);
        return;
    }
    if (SettleUnsavedChanges()) {
        OpenLevel(levelPath);
    }
}

void MdiMain::RememberRecent(const std::string& levelPath)
{
    const std::filesystem::path settings = m_folders.Program / shell::SettingsFileName;
    settings::RecentLevels recent = settings::RecentLevels::Read(settings);
    const std::vector<std::string> before = recent.Paths();
    recent.Add(levelPath);
    // Opening the level that heads the list, as every start does, changes nothing to write.
    if (recent.Paths() == before) {
        return;
    }
    if (const settings::SettingsResult written = recent.Write(settings); !written.ok) {
        m_host.SetStatusText(written.error);
    }
    FillRecentMenu();
}

void MdiMain::FillRecentMenu()
{
    m_mnuRecent->clear();
    const settings::RecentLevels recent = settings::RecentLevels::Read(m_folders.Program / shell::SettingsFileName);
    int number = 1;
    for (const std::string& path : recent.Paths()) {
        // A "&" of the path is no shortcut key.
        const QString shown = QString::fromStdString(path).replace(QStringLiteral("&"), QStringLiteral("&&"));
        QAction* item = m_mnuRecent->addAction(QStringLiteral("&%1 %2").arg(number++).arg(shown));
        item->setObjectName(QStringLiteral("mnuRecentLevel"));
        connect(item, &QAction::triggered, this, [this, path] { mnuRecent_Click(path); });
    }
    m_mnuRecent->setEnabled(!recent.Paths().empty());
}

void MdiMain::DropAutosave(const std::string& levelPath)
{
    if (!levelPath.empty()) {
        autosave::Remove(m_folders.Program, levelPath);
    }
}

void MdiMain::StartAutosaveTimer()
{
    const std::string text = settings::ReadSetting(m_folders.Program / shell::SettingsFileName, "options",
                                                   "autosaveminutes", std::to_string(autosave::DefaultMinutes));
    // Whole minutes up to a day; anything else reads as off.
    const double given = shell::LeadingNumber(text);
    const int minutes = given >= 1 && given <= 24 * 60 ? static_cast<int>(given) : 0;
    if (minutes == 0) {
        return;
    }
    auto* timer = new QTimer(this);
    timer->setObjectName(QStringLiteral("autosaveTimer"));
    connect(timer, &QTimer::timeout, this, &MdiMain::AutosaveNow);
    timer->start(minutes * 60 * 1000);
}

void MdiMain::AutosaveNow()
{
    if (m_state.Level.CurrentLevelPath.empty() || !HasUnsavedChanges()) {
        return;
    }
    if (const std::string reason = autosave::Write(m_folders.Program, m_state.Level); !reason.empty()) {
        m_host.SetStatusText("The unsaved changes could not be autosaved: " + reason);
    }
}

void MdiMain::OpenLastSession(const std::string& levelPath)
{
    const std::optional<autosave::Recovery> recovery = autosave::FindRecovery(m_folders.Program, levelPath);
    if (recovery && !recovery->Damage.empty()) {
        // Recovered, it would turn the level into water or clear its masks;
        // it stays until a clean exit, so nothing is lost to this start.
        OpenLevel(levelPath);
        m_host.ShowMessage(autosave::DamagedMessage(levelPath, recovery->Damage), AppTitle, shell::MessageButtons::Ok);
        return;
    }
    if (!recovery || m_host.ShowMessage(autosave::RecoveryQuestion(levelPath, recovery->Time), AppTitle,
                                        shell::MessageButtons::YesNo) != shell::MessageAnswer::Yes) {
        if (recovery) {
            DropAutosave(levelPath);
        }
        OpenLevel(levelPath);
        return;
    }
    level::Level recovered;
    mapview::ColourCache unused;
    shell::SilentHost quiet;
    const level::FileResult read =
        level::LoadLevel(recovery->Files.Base, recovered, unused, quiet, level::LoadMode::ReadOnly);
    OpenLevel(levelPath);
    if (!read.ok) {
        m_host.ShowMessage("The autosave could not be read: " + read.error + ". It was kept.", AppTitle,
                           shell::MessageButtons::Ok);
        return;
    }
    // The level's own files stay as they are: the recovered level is unsaved changes to them.
    m_state.Level.Map = recovered.Map;
    m_state.Level.Objects = recovered.Objects;
    m_state.Level.Header = recovered.Header;
    m_state.Level.Header.Touch();
    m_state.Map.Cache.InvalidateAll();
    m_history->Record("Recover unsaved changes");
    m_host.RedrawMap();
    UpdateModified();
    m_host.SetStatusText("Recovered the unsaved changes to " + levelPath + ": save them to keep them");
}

} // namespace tervale::app
