/*
 * Shows a level's preview as an image in a label and redraws it on a double-click. The level is
 * first turned into m_data, which is then painted into m_image and handed to the label as a
 * pixmap. The level is held by reference and must outlive the window.
 */
#include "preview/FrmPreview.h"

#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "preview/PainterSurface.h"

namespace tervale::app {

FrmPreview::FrmPreview(const level::Level& level, QWidget* parent)
    : QWidget(parent), m_level(level), m_data(std::make_unique<preview::PreviewData>()),
      m_image(preview::PreviewPictureWidth, preview::PreviewPictureHeight, QImage::Format_RGB32),
      m_picPreview(new QLabel(this)), m_label1(new QLabel("Double-click the image to refresh it!", this))
{
    setWindowTitle("Preview");
    setObjectName("frmPreview");
    // A new QImage holds undefined pixels, and this one is shown before any drawing.
    m_image.fill(Qt::black);

    m_picPreview->setObjectName("picPreview");
    m_picPreview->setFixedSize(m_image.size());
    m_picPreview->setPixmap(QPixmap::fromImage(m_image));
    // QLabel has no double-click signal, so the window filters the label's events.
    m_picPreview->installEventFilter(this);
    m_label1->setObjectName("Label1");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picPreview, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_label1, 0, Qt::AlignLeft);
    layout->addStretch();
}

FrmPreview::~FrmPreview() = default;

void FrmPreview::CreatePreviewData()
{
    preview::CreatePreviewData(*m_data, m_level, m_picPreview->width(), m_picPreview->height());
}

void FrmPreview::DrawSurface()
{
    // Keeps the image at the label's size, which the data was also built for.
    if (m_image.size() != m_picPreview->size()) {
        m_image = QImage(m_picPreview->size(), QImage::Format_RGB32);
    }
    {
        // The block ends the surface's life before the image is read below.
        PainterSurface surface(m_image);
        preview::DrawSurface(*m_data, surface);
    }
    m_picPreview->setPixmap(QPixmap::fromImage(m_image));
}

bool FrmPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_picPreview && event->type() == QEvent::MouseButtonDblClick) {
        picPreview_DblClick();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FrmPreview::picPreview_DblClick()
{
    // Must come first, since DrawSurface only paints what m_data already holds.
    CreatePreviewData();
    DrawSurface();
}

} // namespace tervale::app
