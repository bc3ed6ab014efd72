#pragma once

#include <memory>

#include <QImage>
#include <QWidget>

#include "level/Level.h"
#include "preview/PreviewData.h"

class QLabel;

namespace tervale::app {

// The "Preview" window: the level's wire-frame relief, seen obliquely from
// above with the players' shamans marked. The picture is drawn only when the
// user double-clicks it, from the level as it is then. Nothing in the menus
// opens this window.
class FrmPreview : public QWidget {
    Q_OBJECT

public:
    explicit FrmPreview(const level::Level& level, QWidget* parent = nullptr);
    ~FrmPreview() override;

    // Builds the point grid and the shaman markers from the level and the picture's size.
    void CreatePreviewData();
    // Clears the picture and draws the wire frame from the data last built.
    void DrawSurface();

    QLabel* Picture() const { return m_picPreview; }
    const QImage& Image() const { return m_image; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void picPreview_DblClick();

    const level::Level& m_level;
    std::unique_ptr<preview::PreviewData> m_data;
    QImage m_image;
    QLabel* m_picPreview;
    QLabel* m_label1;
};

} // namespace tervale::app
