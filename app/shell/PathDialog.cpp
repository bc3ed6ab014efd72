#include "shell/PathDialog.h"

#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "shell/GameFolder.h"
#include "shell/MdiMain.h"
#include "shell/QtHost.h"
#include "shell/Twips.h"

namespace tervale::app {

PathDialog::PathDialog(shell::ProgramState& state, QtHost& host, const registry::RegistryView& registry,
                       std::filesystem::path programFolder, QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_registry(registry), m_programFolder(std::move(programFolder))
{
    setObjectName(QStringLiteral("mdiPath"));
    setWindowTitle(QStringLiteral("Specify path:"));
    setFixedSize(TwipsToPixels(4680), TwipsToPixels(1080));
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("QWidget#mdiPath { background-color: rgb(128, 128, 128); }"
                                 "QLabel { color: white; }"
                                 "QLineEdit { background-color: rgb(64, 64, 64); color: rgb(192, 192, 192); }"));

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setVerticalSpacing(1);
    m_label1 = new QLabel(QStringLiteral("Enter the path to Quarrow 3: The Beginning here!"), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_txtPath = new QLineEdit(QString::fromUtf8(InitialPath), this);
    m_txtPath->setObjectName(QStringLiteral("txtPath"));
    m_lblValid = new QLabel(this);
    m_lblValid->setObjectName(QStringLiteral("lblValid"));
    m_cmdOk = new QPushButton(this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setToolTip(QStringLiteral("OK"));
    m_cmdOk->setFixedSize(40, 20);
    layout->addWidget(m_label1, 0, 0, 1, 2);
    layout->addWidget(m_txtPath, 1, 0, 1, 2);
    layout->addWidget(m_lblValid, 2, 0);
    layout->addWidget(m_cmdOk, 2, 1);

    connect(m_txtPath, &QLineEdit::textChanged, this, [this] { txtPath_Change(); });
    connect(m_cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
}

void PathDialog::Load()
{
    if (!m_loaded) {
        m_loaded = true;
        Form_Load();
    }
}

void PathDialog::ShowDialog()
{
    Load();
    MdiMain::ShowChild(this);
}

void PathDialog::Form_Load()
{
    const QIcon ok(QString::fromStdString((m_programFolder / "ok.gif").string()));
    m_cmdOk->setIcon(ok);
    m_cmdOk->setIconSize(QSize(36, 16));
    const shell::RecordedGameFolder recorded = shell::LookUpGameFolder(m_registry);
    if (!recorded.KeyFound) {
        m_host.ShowMessage(shell::GameNotInstalledMessage, "Tervale", shell::MessageButtons::Ok);
    } else {
        m_state.GamePath = recorded.Path;
    }
    const QString path = QString::fromStdString(m_state.GamePath);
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
    if (!m_cmdOk->isEnabled()) {
        return;
    }
    const settings::SettingsResult written =
        shell::ConfirmGamePath(m_state.GamePath, m_programFolder, m_txtPath->text().toStdString());
    if (!written.ok) {
        m_host.ShowMessage(written.error, "Tervale", shell::MessageButtons::Ok);
    }
    MdiMain::HideChild(this);
    emit GamePathSet();
}

} // namespace tervale::app
