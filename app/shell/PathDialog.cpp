/*
 * Lets the user pick the game folder through one path field that decides whether OK can be
 * pressed. A change to its text, typed, browsed or set by code, goes through txtPath_Change, which
 * validates it and updates the message. Load fills the field once from the recorded folder, and
 * ShowDialog then remembers that text before showing the window. OK hands the text to
 * ConfirmGamePath and emits GamePathSet, while Cancel puts the remembered text back.
 */
#include "shell/PathDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

#include "editors/ToolWindow.h"
#include "shell/GameFolder.h"
#include "shell/MdiMain.h"
#include "shell/QtHost.h"

namespace tervale::app {
namespace {

// The path field shows this many characters of a path.
constexpr int PathCharacters = 48;

} // namespace

// state, host and registry are kept as references and must outlive the dialog. Nothing is looked
// up or validated here: the change signal is connected after the first text is set, so the check
// waits for Load.
PathDialog::PathDialog(shell::ProgramState& state, QtHost& host, const registry::RegistryView& registry,
                       std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_registry(registry), m_programFolder(std::move(programFolder)),
      m_askFolder([this](const QString& start) -> std::optional<QString> {
          // The chooser returns an empty string when cancelled, which becomes nullopt so that
          // Browse leaves the field alone.
          const QString chosen = QFileDialog::getExistingDirectory(this, windowTitle(), start);
          if (chosen.isEmpty()) {
              return std::nullopt;
          }
          return chosen;
      })
{
    setObjectName(QStringLiteral("mdiPath"));
    setWindowTitle(QStringLiteral("Specify path:"));

    auto* layout = new QGridLayout(this);
    m_label1 = new QLabel(QStringLiteral("Enter the path to Quarrow 3: The Beginning here!"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_txtPath = new QLineEdit(QString::fromUtf8(InitialPath), this);
    m_txtPath->setObjectName(QStringLiteral("txtPath"));
    m_txtPath->setMinimumWidth(m_txtPath->fontMetrics().averageCharWidth() * PathCharacters);
    m_label1->setBuddy(m_txtPath);
    m_cmdBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    m_cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    m_lblValid = new QLabel(this);
    m_lblValid->setObjectName(QStringLiteral("lblValid"));
    m_cmdOk = NewPictureButton(this, QStringLiteral("cmdOk"), QStringLiteral("OK"));
    m_cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->hide();
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QStringLiteral("buttonRow"));
    buttonRow->addWidget(m_lblValid, 1);
    buttonRow->addWidget(m_cmdOk);
    buttonRow->addWidget(m_cmdCancel);
    layout->addWidget(m_label1, 0, 0, 1, 2);
    layout->addWidget(m_txtPath, 1, 0);
    layout->addWidget(m_cmdBrowse, 1, 1);
    layout->addLayout(buttonRow, 2, 0, 1, 2);
    setTabOrder(m_txtPath, m_cmdBrowse);
    LoadPictures();

    connect(m_txtPath, &QLineEdit::textChanged, this, [this] { txtPath_Change(); });
    connect(m_cmdOk, &QToolButton::clicked, this, [this] { cmdOk_Click(); });
    connect(m_cmdBrowse, &QPushButton::clicked, this, [this] { cmdBrowse_Click(); });
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void PathDialog::Load()
{
    if (!m_loaded) {
        // Set before Form_Load, because its message box can run events: a Load called from there
        // returns at once instead of starting a second lookup.
        m_loaded = true;
        Form_Load();
    }
}

void PathDialog::ShowDialog(bool cancellable)
{
    Load();
    m_cmdCancel->setVisible(cancellable);
    // Taken after Load; before it, Cancel would bring back InitialPath instead of the folder
    // Form_Load filled in.
    m_shownPath = m_txtPath->text();
    MdiMain::ShowChild(this);
    BringIntoView();
}

void PathDialog::BringIntoView()
{
    // Outside a document area there is no frame, and only the activation and the focus below
    // apply.
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = frame ? frame->mdiArea() : nullptr;
    if (area) {
        frame->adjustSize();
        // Placed where it cannot be seen whole, the frame goes to the middle
        // of the visible area (its top left corner stays in view).
        const QRect view = area->viewport()->rect();
        if (!view.contains(frame->geometry())) {
            QRect centred = frame->geometry();
            centred.moveCenter(view.center());
            // In an 800x600 view, a 400x200 frame at (600, 100) sticks out on the right and moves
            // to (200, 200). A frame 1000 wide would get left = -100, which max turns into 0.
            frame->move(std::max(centred.left(), 0), std::max(centred.top(), 0));
        }
        area->setActiveSubWindow(frame);
    }
    activateWindow();
    m_txtPath->setFocus(Qt::OtherFocusReason);
}

void PathDialog::LoadPictures()
{
    SetButtonPicture(*m_cmdOk, m_programFolder, QStringLiteral("ok.gif"));
}

// When no folder is recorded, GamePath keeps its value and that value goes into the field; a
// recorded one replaces it.
void PathDialog::Form_Load()
{
    const shell::RecordedGameFolder recorded = shell::LookUpGameFolder(m_registry);
    if (!recorded.KeyFound) {
        m_host.ShowMessage(shell::GameNotInstalledMessage, "Tervale", shell::MessageButtons::Ok);
    } else {
        m_state.GamePath = recorded.Path;
    }
    const QString path = QString::fromStdString(m_state.GamePath);
    // setText emits textChanged only when the text differs, so an equal path is validated by a
    // direct call. Without it, OK and the message would not match the path.
    if (m_txtPath->text() == path) {
        txtPath_Change();
    } else {
        m_txtPath->setText(path);
    }
}

void PathDialog::txtPath_Change()
{
    const shell::PathValidation validation = shell::ValidatePath(m_txtPath->text().toStdString());
    m_cmdOk->setEnabled(validation.Found);
    m_lblValid->setText(QString::fromStdString(validation.Message));
}

void PathDialog::cmdOk_Click()
{
    // A disabled button sends no clicks, but this method is public and can be called directly.
    if (!m_cmdOk->isEnabled()) {
        return;
    }
    const settings::SettingsResult written =
        shell::ConfirmGamePath(m_state.GamePath, m_programFolder, m_txtPath->text().toStdString());
    // A failed write is reported and does not keep the dialog open: it is still hidden and
    // GamePathSet still goes out.
    if (!written.ok) {
        m_host.ShowMessage(written.error, "Tervale", shell::MessageButtons::Ok);
    }
    MdiMain::HideChild(this);
    emit GamePathSet();
}

void PathDialog::cmdBrowse_Click()
{
    const std::optional<QString> chosen = m_askFolder(m_txtPath->text());
    if (chosen) {
        m_txtPath->setText(*chosen);
    }
}

void PathDialog::cmdCancel_Click()
{
    // isHidden tells whether the button itself was hidden, as ShowDialog(false) does; isVisible
    // would also be false while a parent is hidden.
    if (m_cmdCancel->isHidden()) {
        return;
    }
    m_txtPath->setText(m_shownPath);
    MdiMain::HideChild(this);
}

} // namespace tervale::app
