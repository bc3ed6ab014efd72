#include "shell/SplashWindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QPalette>
#include <QPixmap>
#include <QProgressBar>
#include <QVBoxLayout>

#include "shell/Twips.h"
#include "shell/Version.h"
#include "startup/PicturePreload.h"

namespace tervale::app {
namespace {

// The splash picture's size.
constexpr int PictureWidthTwips = 6390;
constexpr int PictureHeightTwips = 5745;

} // namespace

SplashWindow::SplashWindow(shell::Host& host, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::WindowStaysOnTopHint), m_host(host)
{
    // Staying on top keeps the splash in front while it is shown.
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Tervale"));
    m_img = new QLabel(this);
    m_img->setObjectName(QStringLiteral("img"));
    m_img->setScaledContents(true);
    m_img->setFixedSize(TwipsToPixels(PictureWidthTwips), TwipsToPixels(PictureHeightTwips));
    // Colours by palette rather than style sheet: the first style sheet
    // brings a style engine of its own, a cost at every start.
    QPalette dark = m_img->palette();
    dark.setColor(QPalette::Window, QColor(0, 0, 64));
    dark.setColor(QPalette::WindowText, Qt::white);
    m_img->setPalette(dark);
    m_img->setAutoFillBackground(true);
    m_pbLoading = new QProgressBar(this);
    m_pbLoading->setObjectName(QStringLiteral("pbLoading"));
    m_pbLoading->setTextVisible(false);
    // The texts stand on the picture: the version in its top right corner,
    // what is being done along its foot.
    m_label1 = new QLabel(QStringLiteral("Loading object data..."), m_img);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_lblVersion = new QLabel(QString::fromStdString(VersionText()), m_img);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    auto* texts = new QVBoxLayout(m_img);
    texts->addWidget(m_lblVersion, 0, Qt::AlignRight | Qt::AlignTop);
    texts->addStretch();
    texts->addWidget(m_label1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_img);
    layout->addWidget(m_pbLoading);
}

void SplashWindow::ShowSplash(const std::filesystem::path& programFolder)
{
    show();
    const std::filesystem::path splash = programFolder / "splash.gif";
    std::error_code error;
    if (std::filesystem::exists(splash, error)) {
        m_img->setPixmap(LoadPicture(splash));
    }
    raise();
    m_host.DoEvents();
    // Shown just now: the first progress waits its turn like the rest.
    m_shown = std::chrono::steady_clock::now();
}

void SplashWindow::SetText(const std::string& text)
{
    m_label1->setText(QString::fromStdString(text));
    Show(false);
}

void SplashWindow::SetRange(int maximum)
{
    m_pbLoading->setRange(0, std::max(maximum, 0));
}

void SplashWindow::SetValue(int value)
{
    // A bar repaints at once for each value it is given: thousands of entries
    // would cost thousands of repaints.
    m_value = value;
    Show(value >= m_pbLoading->maximum());
}

void SplashWindow::Show(bool final)
{
    const auto now = std::chrono::steady_clock::now();
    if (!final && now - m_shown < ShowInterval) {
        return;
    }
    m_shown = now;
    m_pbLoading->setValue(m_value);
    m_host.DoEvents();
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
    // Wide enough for a progress bar that can be read; as high as the texts need.
    frame->setMinimumWidth(frame->fontMetrics().averageCharWidth() * 40);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace tervale::app
