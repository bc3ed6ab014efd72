#include "shell/SplashWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include "shell/Twips.h"
#include "shell/Version.h"

namespace tervale::app {

SplashWindow::SplashWindow(shell::Host& host, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint), m_host(host)
{
    // Staying on top keeps the splash in front while it is shown.
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tervale"));
    m_img = new QLabel(this);
    m_img->setObjectName(QStringLiteral("img"));
    m_img->setScaledContents(true);
    m_img->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 64);"));
    m_pbLoading = new QProgressBar(this);
    m_pbLoading->setObjectName(QStringLiteral("pbLoading"));
    m_pbLoading->setTextVisible(false);
    m_label1 = new QLabel(QStringLiteral("Loading object data..."), this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_lblVersion = new QLabel(QString::fromStdString(VersionText()), this);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

void SplashWindow::ShowSplash(const std::filesystem::path& programFolder)
{
    const int width = TwipsToPixels(6390);
    const int height = TwipsToPixels(6045);
    resize(width, height);
    m_img->setGeometry(0, 0, width, height - TwipsToPixels(300));
    m_pbLoading->setGeometry(0, m_img->height(), width, m_pbLoading->sizeHint().height());
    m_label1->setGeometry(8, m_img->height() - 24, width - 16, 20);
    m_lblVersion->setGeometry(width - 60, 4, 56, 20);
    m_lblVersion->setAlignment(Qt::AlignRight);
    show();
    resize(width, m_pbLoading->y() + m_pbLoading->height());
    const std::filesystem::path splash = programFolder / "splash.gif";
    std::error_code error;
    if (std::filesystem::exists(splash, error)) {
        m_img->setPixmap(QPixmap(QString::fromStdString(splash.string())));
    }
    raise();
    m_host.DoEvents();
}

void SplashWindow::SetText(const std::string& text)
{
    m_label1->setText(QString::fromStdString(text));
    m_host.DoEvents();
}

void SplashWindow::SetRange(int maximum)
{
    m_pbLoading->setRange(0, std::max(maximum, 0));
}

void SplashWindow::SetValue(int value)
{
    m_pbLoading->setValue(value);
}

InstallWindow::InstallWindow(QWidget* parent) : QWidget(parent, Qt::Dialog)
{
    setObjectName(QStringLiteral("frmInstall"));
    setWindowTitle(QStringLiteral("Tervale"));
    auto* layout = new QVBoxLayout(this);
    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("frameInstalling"));
    auto* inner = new QVBoxLayout(frame);
    auto* label = new QLabel(QStringLiteral("Installing Tervale..."), frame);
    label->setObjectName(QStringLiteral("lblInstall"));
    m_pb = new QProgressBar(frame);
    m_pb->setObjectName(QStringLiteral("PB"));
    m_pb->setValue(0);
    inner->addWidget(label);
    inner->addWidget(m_pb);
    layout->addWidget(frame);
    setFixedSize(320, 110);
}

} // namespace tervale::app
