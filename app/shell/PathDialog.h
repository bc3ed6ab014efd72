#pragma once

#include <QString>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <optional>

#include "registry/Registry.h"
#include "shell/ProgramState.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tervale::app {

class QtHost;

// The game folder dialog, "Specify path:": the user confirms, types or
// browses to the game's install folder, which is accepted only while it holds
// the game's executable. OK sets GamePath to the text as typed, stores it in
// the settings file and hides the dialog; Cancel, where offered, hides it and
// keeps the folder the editor had.
class PathDialog final : public QWidget {
    Q_OBJECT

public:
    static constexpr char InitialPath[] = "c:\\program files\\quillfen\\quarrow 3\\";

    // Asks the user for a folder, starting at the one given; nothing when the
    // user cancels.
    using FolderChooser = std::function<std::optional<QString>(const QString& start)>;

    PathDialog(shell::ProgramState& state, QtHost& host, const registry::RegistryView& registry,
               std::filesystem::path programFolder, QWidget* parent = nullptr);

    // Loads the dialog once: its Form_Load runs the first time only.
    void Load();
    // Loads the dialog if needed and shows it in the document area, in view
    // and with the path field focused. Cancel is offered only when the user
    // may go on without choosing (not while the editor waits for a folder).
    void ShowDialog(bool cancellable);
    // Reads the OK button's picture from the program folder again, for a
    // dialog made before the first run unpacked it.
    void LoadPictures();
    // Replaces the platform's folder chooser that Browse opens.
    void SetFolderChooser(FolderChooser chooser) { m_askFolder = std::move(chooser); }

    void Form_Load();
    void txtPath_Change();
    void cmdOk_Click();
    void cmdBrowse_Click();
    void cmdCancel_Click();

    QLineEdit* txtPath() const { return m_txtPath; }
    QLabel* lblValid() const { return m_lblValid; }
    QToolButton* cmdOk() const { return m_cmdOk; }
    QPushButton* cmdBrowse() const { return m_cmdBrowse; }
    QPushButton* cmdCancel() const { return m_cmdCancel; }

signals:
    // OK set GamePath.
    void GamePathSet();

private:
    // Moves the dialog's frame into the visible part of the document area.
    void BringIntoView();

    shell::ProgramState& m_state;
    QtHost& m_host;
    const registry::RegistryView& m_registry;
    std::filesystem::path m_programFolder;
    bool m_loaded = false;
    // The path field's text when the dialog was shown, which Cancel puts back.
    QString m_shownPath;
    FolderChooser m_askFolder;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_txtPath = nullptr;
    QLabel* m_lblValid = nullptr;
    QToolButton* m_cmdOk = nullptr;
    QPushButton* m_cmdBrowse = nullptr;
    QPushButton* m_cmdCancel = nullptr;
};

} // namespace tervale::app
