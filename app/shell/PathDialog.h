#pragma once

#include <QWidget>

#include <filesystem>

#include "registry/Registry.h"
#include "shell/ProgramState.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace tervale::app {

class QtHost;

// The game folder dialog, "Specify path:": the user confirms or types the
// game's install folder, which is accepted only while it holds the game's
// executable. OK sets GamePath to the text as typed, stores it in the
// settings file and hides the dialog.
class PathDialog final : public QWidget {
    Q_OBJECT

public:
    static constexpr char InitialPath[] = "c:\\program files\\quillfen\\quarrow 3\\";

    PathDialog(shell::ProgramState& state, QtHost& host, const registry::RegistryView& registry,
               std::filesystem::path programFolder, QWidget* parent = nullptr);

    // Loads the dialog once: its Form_Load runs the first time only.
    void Load();
    // Loads the dialog if needed and shows it in the document area.
    void ShowDialog();

    void Form_Load();
    void txtPath_Change();
    void cmdOk_Click();

    QLineEdit* txtPath() const { return m_txtPath; }
    QLabel* lblValid() const { return m_lblValid; }
    QPushButton* cmdOk() const { return m_cmdOk; }

signals:
    // OK set GamePath.
    void GamePathSet();

private:
    shell::ProgramState& m_state;
    QtHost& m_host;
    const registry::RegistryView& m_registry;
    std::filesystem::path m_programFolder;
    bool m_loaded = false;
    QLabel* m_label1 = nullptr;
    QLineEdit* m_txtPath = nullptr;
    QLabel* m_lblValid = nullptr;
    QPushButton* m_cmdOk = nullptr;
};

} // namespace tervale::app
