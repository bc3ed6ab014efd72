/*
 * Carries the engine's requests to Qt widgets and dialogs. Status texts and the caption are stored
 * first and then copied to the widgets that Attach supplied; these are held as QPointers, so a
 * destroyed widget reads as null and is skipped. A question goes to a replacement function if one
 * is set, otherwise to a Qt dialog. For stoppable work, OfferStop clears the request, a click sets
 * it, and the work must keep calling DoEvents for that click to arrive.
 */
#include "shell/QtHost.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include "level/LevelFiles.h"
#include "mapview/MapRenderer.h"

namespace tervale::app {
namespace {

QString ToQt(const std::string& text)
{
    return QString::fromStdString(text);
}

// An Ok box answers Ok however it is closed. In a Yes/No box Qt takes No as the escape button, so
// Esc or closing the window answers No; with three buttons it answers Cancel.
shell::MessageAnswer AskWithMessageBox(QWidget* parent, const std::string& text, const std::string& title,
                                       shell::MessageButtons buttons)
{
    QMessageBox box(parent);
    box.setWindowTitle(ToQt(title.empty() ? std::string("Tervale") : title));
    box.setText(ToQt(text));
    switch (buttons) {
    case shell::MessageButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return shell::MessageAnswer::Ok;
    case shell::MessageButtons::YesNo:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case shell::MessageButtons::YesNoCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return shell::MessageAnswer::Yes;
    case QMessageBox::No: return shell::MessageAnswer::No;
    default: return shell::MessageAnswer::Cancel;
    }
}

} // namespace

QtHost::QtHost(shell::ProgramState& state, mapview::MapImage& image) : m_state(state), m_image(image)
{
}

// Texts set before this call were only stored, so they are written to the labels now. A null label
// is allowed and stays without text.
void QtHost::Attach(QWidget* window, QLabel* statusText, const std::array<QLabel*, 3>& panels)
{
    m_window = window;
    m_statusLabel = statusText;
    for (std::size_t i = 0; i < panels.size(); ++i) {
        m_panelLabels[i] = panels[i];
        if (m_panelLabels[i]) {
            m_panelLabels[i]->setText(ToQt(m_panels[i]));
        }
    }
    if (m_statusLabel) {
        m_statusLabel->setText(ToQt(m_statusText));
    }
    if (m_window && !m_caption.empty()) {
        m_window->setWindowTitle(ToQt(m_caption));
    }
}

void QtHost::SetStatusText(const std::string& text)
{
    m_statusText = text;
    if (m_statusLabel) {
        m_statusLabel->setText(ToQt(text));
    }
}

// Panels count from 1: panel 2 is stored in m_panels[1]. Numbers outside 1 to 3 are ignored.
void QtHost::SetStatusPanel(int panel, const std::string& text)
{
    if (panel < 1 || panel > 3) {
        return;
    }
    const auto index = static_cast<std::size_t>(panel - 1);
    m_panels[index] = text;
    if (m_panelLabels[index]) {
        m_panelLabels[index]->setText(ToQt(text));
    }
}

// Reads the stored text, not the label, so it works before Attach as well.
std::string QtHost::StatusPanel(int panel) const
{
    return panel >= 1 && panel <= 3 ? m_panels[static_cast<std::size_t>(panel - 1)] : std::string();
}

void QtHost::SetCaption(const std::string& caption)
{
    m_caption = caption;
    if (m_window) {
        // The window shows "*" after the level's path while it has unsaved
        // changes; a "[*]" of the path itself is doubled to stay as it is.
        QString title = ToQt(caption).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        QString program = QStringLiteral(" - Tervale");
        // The marker belongs right after the path, so the program's ending is looked for first
        // without and then with the read-only mark. "a.dat - Tervale" has 15 characters and its
        // ending 10, so "[*]" goes in at position 5: "a.dat[*] - Tervale". A caption with neither
        // ending gets it at the end.
        if (!title.endsWith(program)) {
            program += QString::fromUtf8(level::ReadOnlyCaptionMark);
        }
        if (title.endsWith(program)) {
            title.insert(title.size() - program.size(), QStringLiteral("[*]"));
        } else {
            title += QStringLiteral("[*]");
        }
        m_window->setWindowTitle(title);
    }
}

shell::MessageAnswer QtHost::ShowMessage(const std::string& text, const std::string& title,
                                         shell::MessageButtons buttons)
{
    // A message never stands over a main window that is not painted yet.
    if (m_window && !m_window->updatesEnabled()) {
        m_window->setUpdatesEnabled(true);
    }
    if (m_answerer) {
        return m_answerer(text, title, buttons);
    }
    return AskWithMessageBox(m_window, text, title, buttons);
}

void QtHost::DoEvents()
{
    // The events already posted (the map's repaint among them) run every
    // time. New input is fetched from the window system at most every few
    // milliseconds, sooner than anyone can tell, so that the many redraws of
    // a stroke or of the generator do not each wait on the system.
    constexpr auto InputInterval = std::chrono::milliseconds(4);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastInputCheck >= InputInterval) {
        // Stored before the events run, so that a DoEvents called from one of their handlers
        // within the interval takes the short path below. A call 3 ms after the last check takes
        // that path too; one at 4 ms fetches input again.
        m_lastInputCheck = now;
        QCoreApplication::processEvents();
        return;
    }
    QCoreApplication::sendPostedEvents();
}

// Listeners run after the image is up to date. They must not add listeners while called, since
// growing the vector would break this loop.
void QtHost::RedrawMap()
{
    mapview::RedrawMap(m_state.Level, m_state.Map, m_state.Random, m_image, *this);
    for (const auto& listener : m_redrawListeners) {
        listener();
    }
}

void QtHost::OfferStop(bool offered)
{
    // Cleared at the start and at the end of an offer, so an old click cannot stop the next run.
    // The work has to read StopRequested before it calls OfferStop(false).
    m_stopRequested = false;
    if (m_stopButton) {
        m_stopButton->setVisible(offered);
        m_stopButton->setEnabled(offered);
    }
}

// button must not be null. The connection ends with the button, and the host must still exist
// whenever it is clicked.
void QtHost::AttachStopButton(QAbstractButton* button)
{
    m_stopButton = button;
    button->hide();
    QObject::connect(button, &QAbstractButton::clicked, button, [this, button] {
        m_stopRequested = true;
        // Further clicks do nothing until OfferStop(true) enables the button again.
        button->setEnabled(false);
        SetStatusText("Stopping...");
    });
}

std::optional<std::string> QtHost::AskText(const std::string& prompt, const std::string& title)
{
    if (m_textAsker) {
        return m_textAsker(prompt, title);
    }
    bool ok = false;
    const QString text = QInputDialog::getText(m_window, ToQt(title), ToQt(prompt), QLineEdit::Normal, {}, &ok);
    // ok separates the two empty cases: confirming an empty box gives an empty string, cancelling
    // gives nothing.
    return ok ? std::optional<std::string>(text.toStdString()) : std::nullopt;
}

std::optional<std::string> QtHost::AskOpenFile(const std::string& folder, const QString& filter,
                                               const std::string& title)
{
    if (m_fileChooser) {
        return m_fileChooser(folder, filter);
    }
    const QString chosen = QFileDialog::getOpenFileName(m_window, ToQt(title), ToQt(folder), filter);
    return chosen.isEmpty() ? std::nullopt : std::optional<std::string>(chosen.toStdString());
}

std::optional<std::string> QtHost::AskSaveFile(const std::string& folder, const QString& filter,
                                               const std::string& title, const std::string& defaultSuffix,
                                               bool confirmReplace)
{
    if (m_saveFileChooser) {
        return m_saveFileChooser(folder, filter);
    }
    // A dialog object is used because the static getSaveFileName has no way to set a default
    // suffix.
    QFileDialog dialog(m_window, ToQt(title), ToQt(folder), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(ToQt(defaultSuffix));
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !confirmReplace);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().constFirst().toStdString();
}

// A replacement asker receives the limits, but its answer is passed on without a range check.
std::optional<int> QtHost::AskNumber(const std::string& prompt, const std::string& title, int preset, int minimum,
                                     int maximum)
{
    if (m_numberAsker) {
        return m_numberAsker(prompt, title, preset, minimum, maximum);
    }
    bool ok = false;
    const int number = QInputDialog::getInt(m_window, ToQt(title), ToQt(prompt), preset, minimum, maximum, 1, &ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

// Text without a bar comes back unchanged. A pattern already in lower case is not listed twice:
// "Levels|*.DAT;*.bmp" becomes "Levels (*.DAT *.dat *.bmp)".
QString QtFileFilter(const std::string& filter)
{
    const QString given = ToQt(filter);
    const qsizetype bar = given.indexOf('|');
    if (bar < 0) {
        return given;
    }
    QStringList patterns;
    for (const QString& pattern : given.mid(bar + 1).split(';', Qt::SkipEmptyParts)) {
        patterns << pattern;
        if (pattern.toLower() != pattern) {
            patterns << pattern.toLower();
        }
    }
    return given.left(bar) + " (" + patterns.join(' ') + ")";
}

} // namespace tervale::app
