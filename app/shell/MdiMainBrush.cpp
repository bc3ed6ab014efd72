// The main window's brush panel: made when first shown, floating beside the
// tool palette, dockable at either side of the document area.
#include <QAction>
#include <QDockWidget>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QScreen>

#include "mapview/FrmBrush.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "shell/MdiMain.h"

namespace tervale::app {

void MdiMain::BS_Click(int index)
{
    // The size menu's four sizes are the square brush's.
    m_state.Map.Sculpt.Shape = sculpt::BrushShape::Square;
    m_state.Map.BrushSize = index;
    ShowBrushSizeChecks();
    if (m_frmBrush) {
        m_frmBrush->ShowBrush();
    }
    if (m_frmMap) {
        m_frmMap->BrushChanged();
    }
}

void MdiMain::ShowBrushSizeChecks()
{
    const bool square = m_state.Map.Sculpt.Shape == sculpt::BrushShape::Square;
    for (int i = 1; i <= 4; ++i) {
        BS(i)->setChecked(square && i == m_state.Map.BrushSize);
    }
}

void MdiMain::ShowBrushPanel(bool shown)
{
    if (!shown) {
        if (m_brushDock) {
            m_brushDock->hide();
        }
        return;
    }
    if (!m_brushDock) {
        CreateBrushPanel();
        PlaceBrushPanel();
    }
    m_frmBrush->ShowBrush();
    m_brushDock->show();
}

void MdiMain::CreateBrushPanel()
{
    m_frmBrush = new FrmBrush(m_state.Map);
    m_brushDock = new QDockWidget(QStringLiteral("Brush"), this);
    m_brushDock->setObjectName(QStringLiteral("dockBrush"));
    m_brushDock->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea);
    m_brushDock->setWidget(m_frmBrush);
    addDockWidget(Qt::RightDockWidgetArea, m_brushDock);
    // Docked, the panel would narrow the document area the windows were laid
    // out in; it floats beside the tool palette until the user docks it.
    m_brushDock->setFloating(true);

    // The item is the connection's context and the lambda touches nothing
    // else of the main window: the dock also hides while the window is destroyed.
    connect(m_brushDock, &QDockWidget::visibilityChanged, m_mnuBrushPanel,
            [item = m_mnuBrushPanel, dock = m_brushDock] { item->setChecked(dock->isVisible()); });
    m_frmBrush->BrushChanged = [this] {
        ShowBrushSizeChecks();
        m_frmMap->BrushChanged();
    };
}

void MdiMain::PlaceBrushPanel()
{
    m_brushDock->adjustSize();
    QRect place(QPoint(), m_brushDock->sizeHint());
    if (const QWidget* palette = m_frmToolBar->parentWidget(); palette && palette->isVisible()) {
        const int gap = 8;
        place.moveTopLeft(palette->mapToGlobal(QPoint(palette->width() + gap, 0)));
    } else {
        place.moveTopRight(mapToGlobal(rect().topRight()));
    }
    if (const QScreen* screen = QGuiApplication::screenAt(place.center()) ? QGuiApplication::screenAt(place.center())
                                                                          : QGuiApplication::primaryScreen()) {
        const QRect room = screen->availableGeometry();
        place.moveLeft(std::clamp(place.left(), room.left(), std::max(room.left(), room.right() - place.width())));
        place.moveTop(std::clamp(place.top(), room.top(), std::max(room.top(), room.bottom() - place.height())));
    }
    m_brushDock->setGeometry(place);
}

} // namespace tervale::app
