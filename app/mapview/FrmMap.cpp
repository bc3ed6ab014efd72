#include "mapview/FrmMap.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "mapview/MapEditing.h"
#include "shell/QtHost.h"

namespace tervale::app {
namespace {

// Qt's buttons as the map's bit set: 1 left, 2 right, 4 middle.
int ButtonBits(Qt::MouseButtons buttons)
{
    int bits = mapview::NoButton;
    if (buttons.testFlag(Qt::LeftButton)) {
        bits |= mapview::LeftButton;
    }
    if (buttons.testFlag(Qt::RightButton)) {
        bits |= mapview::RightButton;
    }
    if (buttons.testFlag(Qt::MiddleButton)) {
        bits |= mapview::MiddleButton;
    }
    return bits;
}

} // namespace

MapPicture::MapPicture(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PictureFront"));
    setFixedSize(mapview::MapImage::Width, mapview::MapImage::Height);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void MapPicture::SetImage(QImage image)
{
    m_image = std::move(image);
    update();
}

void MapPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_image.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.drawImage(0, 0, m_image);
    if (OnFirstPaint) {
        const std::function<void()> once = std::move(OnFirstPaint);
        OnFirstPaint = nullptr;
        once();
    }
}

void MapPicture::mousePressEvent(QMouseEvent* event)
{
    // A press reports the button that went down.
    if (OnPress) {
        const QPoint at = event->position().toPoint();
        OnPress(ButtonBits(event->button()), at.x(), at.y());
    }
}

void MapPicture::mouseMoveEvent(QMouseEvent* event)
{
    // A move reports every button held.
    if (OnMove) {
        const QPoint at = event->position().toPoint();
        OnMove(ButtonBits(event->buttons()), at.x(), at.y());
    }
}

void MapPicture::mouseReleaseEvent(QMouseEvent* event)
{
    // A release reports the button that went up.
    if (OnRelease) {
        OnRelease(ButtonBits(event->button()));
    }
}

FrmMap::FrmMap(shell::ProgramState& state, QtHost& host, mapview::MapImage& image, mapview::ObjectEditorLink& editor,
               const std::filesystem::path& programFolder, QWidget* parent)
    : QWidget(parent), m_state(state), m_host(host), m_image(image), m_editor(editor),
      m_prompt(mapview::ReadPromptWords(programFolder), programFolder)
{
    setObjectName(QStringLiteral("frmMap"));
    setWindowTitle(QStringLiteral("Map"));
    // One pixel wider than the picture, as the window has always been.
    setFixedSize(mapview::MapImage::Width + 1, mapview::MapImage::Height);
    setFocusPolicy(Qt::StrongFocus);
    m_pictureFront = new MapPicture(this);
    m_pictureFront->move(0, 0);
    m_pictureFront->OnPress = [this](int button, int px, int py) { PictureFront_MouseDown(button, px, py); };
    m_pictureFront->OnMove = [this](int button, int px, int py) { PictureFront_MouseMove(button, px, py); };
    m_pictureFront->OnRelease = [this](int) {
        if (m_gestureButtons != 0 && GestureEnded) {
            GestureEnded();
        }
        m_gestureButtons = 0;
    };
    m_image.OnPresent([this](const mapview::MapImage& presented) { Present(presented); });
}

FrmMap::~FrmMap()
{
    m_image.OnPresent({});
}

void FrmMap::SetZoomPercent(int percent)
{
    m_zoomPercent = percent;
}

QPoint FrmMap::ScrollPosition() const
{
    return {};
}

void FrmMap::SetScrollPosition(QPoint) {}

void FrmMap::PictureFront_MouseDown(int button, int px, int py)
{
    // Only the first button of a gesture starts it; a second one joins it.
    if (m_gestureButtons == 0 && button != mapview::NoButton && GestureStarted) {
        GestureStarted(button);
    }
    m_gestureButtons |= button;
    mapview::EditMapAt(m_state, m_editor, m_host, px, py, button);
}

void FrmMap::PictureFront_MouseMove(int button, int px, int py)
{
    mapview::EditMapAt(m_state, m_editor, m_host, px, py, button);
}

void FrmMap::Form_KeyPress(char key)
{
    m_prompt.Form_KeyPress(
        key, [this](const std::string& prompt, const std::string& title) { return m_host.AskText(prompt, title); },
        m_state.Packs, m_host);
}

void FrmMap::keyPressEvent(QKeyEvent* event)
{
    const QByteArray typed = event->text().toLatin1();
    if (typed.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    for (const char key : typed) {
        Form_KeyPress(key);
    }
}

void FrmMap::Present(const mapview::MapImage& image)
{
    const QImage view(image.Bytes().data(), mapview::MapImage::Width, mapview::MapImage::Height,
                      static_cast<qsizetype>(mapview::MapImage::RowBytes), QImage::Format_RGB888);
    m_pictureFront->SetImage(view.copy());
}

} // namespace tervale::app
