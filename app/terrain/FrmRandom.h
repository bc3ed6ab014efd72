#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <array>
#include <filesystem>
#include <functional>

#include "shell/Host.h"
#include "shell/ProgramState.h"
#include "terrain/RandomLevel.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tervale::app {

// The random level window, "Create Random Map": the counts and choices for
// the engine's RandomLevel, and the button that runs it. While the generator
// runs the window is minimised and the generator's status texts and redraws
// go through the host; at the end the window is restored and hidden, keeping
// what the user entered. A window the user closes is discarded (see
// FrmRandomHolder). The seed box asks for a seed (empty: a new one from the
// clock each run); after a run the label beside it shows the seed used, so
// that the level can be made again, in the window or with tervale-cli.
class FrmRandom final : public QWidget {
    Q_OBJECT

public:
    FrmRandom(shell::ProgramState& state, shell::Host& host, const std::filesystem::path& programFolder,
              QWidget* parent = nullptr);

    // The generator's inputs as the controls hold them now.
    terrain::RandomLevelInputs Inputs() const;
    // The seed box's text as a seed: none for a seed from the clock.
    terrain::SeedText SeedInput() const;
    bool IsRunning() const { return m_running; }

    // Runs the generator on the level.
    void cmdCreate_Click();

signals:
    // The user closed the window; it deletes itself.
    void Discarded();
    // A run is about to change the level.
    void RunStarting();
    // A run ended, done or stopped: the level is another (or back as it was).
    void RunFinished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // A labelled count box on the next row of `rows`.
    static QLineEdit* NewCount(QGridLayout& rows, QWidget* parent, const char* labelName, const QString& label,
                               const char* name, const QString& text);
    static QCheckBox* NewCheckBox(QWidget* parent, const char* name, const QString& text);
    QWidget* NewPlayerBoxes(QWidget* parent);
    // The rows of the seed and the symmetry.
    QGridLayout* NewFairRows();

    shell::ProgramState& m_state;
    shell::Host& m_host;
    bool m_running = false;
    QLineEdit* m_txtIslands = nullptr;
    QLineEdit* m_txtLands = nullptr;
    QLineEdit* m_txtFilters = nullptr;
    QLineEdit* m_txtForests = nullptr;
    QLineEdit* m_txtWildMen = nullptr;
    QCheckBox* m_chkDelete = nullptr;
    QCheckBox* m_chkShamen = nullptr;
    std::array<QCheckBox*, 4> m_players{};
    QLineEdit* m_txtSeed = nullptr;
    QLabel* m_lblSeedUsed = nullptr;
    QComboBox* m_cboSymmetry = nullptr;
    QToolButton* m_cmdCreate = nullptr;
};

// Keeps the one random level window: creates it on first use and again after
// the user closed it (with the default values), and otherwise shows the same
// window with the values last entered. `place` puts a new window where it
// belongs, such as into the main window's document area; without it the
// window stands on its own.
class FrmRandomHolder {
public:
    using Placer = std::function<void(FrmRandom&)>;

    FrmRandomHolder(shell::ProgramState& state, shell::Host& host, std::filesystem::path programFolder,
                    Placer place = {});
    ~FrmRandomHolder();
    FrmRandomHolder(const FrmRandomHolder&) = delete;
    FrmRandomHolder& operator=(const FrmRandomHolder&) = delete;

    // What "Create random map!" does: shows the window, creating it when needed.
    FrmRandom& Show();
    // The current window, or null when there is none.
    FrmRandom* Window() const { return m_window; }

private:
    shell::ProgramState& m_state;
    shell::Host& m_host;
    std::filesystem::path m_programFolder;
    Placer m_place;
    QPointer<FrmRandom> m_window;
    QMetaObject::Connection m_discarded;
};

} // namespace tervale::app
