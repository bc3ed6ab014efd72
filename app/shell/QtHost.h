#pragma once

#include <QPointer>
#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "mapview/MaintenancePrompt.h"
#include "mapview/MapImage.h"
#include "shell/Host.h"
#include "shell/ProgramState.h"

class QAbstractButton;
class QLabel;
class QWidget;

namespace tervale::app {

// The engine's host in the editor: the main window's status bar and caption,
// message boxes, the Qt event queue and the map picture. Every question the
// editor asks the user goes through here, so tests can answer from a script.
class QtHost final : public shell::Host {
public:
    using Answerer = std::function<shell::MessageAnswer(const std::string& text, const std::string& title,
                                                        shell::MessageButtons buttons)>;
    // Gives the chosen file's full path, or nothing when cancelled.
    using FileChooser = std::function<std::optional<std::string>(const std::string& folder, const QString& filter)>;
    // Gives the number chosen, or nothing when cancelled.
    using NumberAsker = std::function<std::optional<int>(const std::string& prompt, const std::string& title,
                                                         int preset, int minimum, int maximum)>;

    QtHost(shell::ProgramState& state, mapview::MapImage& image);

    // The window whose caption and status bar this host writes; until then
    // the texts are only kept.
    void Attach(QWidget* window, QLabel* statusText, const std::array<QLabel*, 3>& panels);

    void SetStatusText(const std::string& text) override;
    void SetStatusPanel(int panel, const std::string& text) override;
    std::string StatusPanel(int panel) const override;
    void SetCaption(const std::string& caption) override;
    shell::MessageAnswer ShowMessage(const std::string& text, const std::string& title,
                                     shell::MessageButtons buttons) override;
    void DoEvents() override;
    // Brings the map up to date, then tells the redraw listeners.
    void RedrawMap() override;
    // The Stop button in the status bar: shown while stoppable work runs; a
    // click is kept until the next offer.
    void OfferStop(bool offered) override;
    bool StopRequested() override { return m_stopRequested; }
    void AttachStopButton(QAbstractButton* button);

    // Called after every redraw of the map, which every change to the level
    // ends with. A listener must return at once: it runs inside brush strokes.
    void AddRedrawListener(std::function<void()> listener) { m_redrawListeners.push_back(std::move(listener)); }

    // A text input box with prompt and title; nothing when cancelled.
    std::optional<std::string> AskText(const std::string& prompt, const std::string& title);
    // The open-file dialog, starting in folder.
    std::optional<std::string> AskOpenFile(const std::string& folder, const QString& filter,
                                           const std::string& title = "Open");
    // The save-file dialog, starting in folder; it asks before replacing a
    // file unless the caller asks itself, and a name typed without extension
    // gets defaultSuffix.
    std::optional<std::string> AskSaveFile(const std::string& folder, const QString& filter, const std::string& title,
                                           const std::string& defaultSuffix, bool confirmReplace = true);
    // A whole number in minimum..maximum, preset shown first.
    std::optional<int> AskNumber(const std::string& prompt, const std::string& title, int preset, int minimum,
                                 int maximum);

    // Replace the dialogs, for tests.
    void SetAnswerer(Answerer answerer) { m_answerer = std::move(answerer); }
    void SetTextAsker(mapview::AskText asker) { m_textAsker = std::move(asker); }
    void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    void SetSaveFileChooser(FileChooser chooser) { m_saveFileChooser = std::move(chooser); }
    void SetNumberAsker(NumberAsker asker) { m_numberAsker = std::move(asker); }

    const std::string& StatusText() const { return m_statusText; }
    const std::string& Caption() const { return m_caption; }

private:
    shell::ProgramState& m_state;
    mapview::MapImage& m_image;
    QPointer<QWidget> m_window;
    QPointer<QLabel> m_statusLabel;
    std::array<QPointer<QLabel>, 3> m_panelLabels;
    std::string m_statusText;
    std::array<std::string, 3> m_panels;
    std::string m_caption;
    Answerer m_answerer;
    mapview::AskText m_textAsker;
    FileChooser m_fileChooser;
    FileChooser m_saveFileChooser;
    NumberAsker m_numberAsker;
    std::vector<std::function<void()>> m_redrawListeners;
    QPointer<QAbstractButton> m_stopButton;
    bool m_stopRequested = false;
    std::chrono::steady_clock::time_point m_lastInputCheck;
};

// "Quarrow 3 Levels|*.DAT" as a Qt file filter, each pattern also in lower
// case so that both spellings of a level file are listed:
// "Quarrow 3 Levels (*.DAT *.dat)".
QString QtFileFilter(const std::string& filter);

} // namespace tervale::app
