// On a first start on a 1366 x 768 screen the main window shows the map
// window, the tool palette, the object editor and the level variables side
// by side: none clipped by the document area or the screen, none over another.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <string>
#include <utility>
#include <vector>

#include "EditorFixture.h"
#include "WindowFrames.h"
#include "mapview/FrmMap.h"
#include "mapview/FrmToolBar.h"
#include "shell/Twips.h"

namespace tervale::app::test {
namespace {

class FirstStartLayoutTest : public EditorFixture {
protected:
    ~FirstStartLayoutTest() override { QApplication::setFont(m_oldFont); }

    QFont m_oldFont = QApplication::font();
};

TEST_F(FirstStartLayoutTest, TheFourWindowsFitSideBySideOnALaptopScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(screen, QRect(0, 0, 1366, 768));
    // The windows at the size they have with their pictures, unpacked on the first start.
    PutFirstRunPack();
    RecordGameInRegistry();
    WriteSetting("options", "path", GameFolder().string());
    // At 15 points the windows beside the map are too high for one column.
    for (const int points : {9, 11, 14, 15}) {
        QFont font = m_oldFont;
        font.setPointSize(points);
        QApplication::setFont(font);
        Start();
        // The object editor is hidden until an object is picked; its place is kept free.
        const std::vector<std::pair<std::string, QWidget*>> windows{{"map", Main().frmMap()},
                                                                    {"object editor", Main().Tools().frmUnit},
                                                                    {"level variables", Main().Tools().mdiAllies},
                                                                    {"palette", Main().frmToolBar()}};
        EXPECT_TRUE(screen.contains(Main().frameGeometry())) << points << " points: " << Show(Main().frameGeometry());
        const QRect view = Main().MdiArea()->viewport()->rect();
        for (std::size_t i = 0; i < windows.size(); ++i) {
            const auto& [name, window] = windows[i];
            const QRect place = FrameOf(window)->geometry();
            EXPECT_TRUE(view.contains(place))
                << points << " points: " << name << " at " << Show(place) << " in " << Show(view);
            for (std::size_t j = i + 1; j < windows.size(); ++j) {
                EXPECT_FALSE(place.intersects(FrameOf(windows[j].second)->geometry()))
                    << points << " points: " << name << " overlaps " << windows[j].first;
            }
        }
        // The map keeps its place in the top left corner, the object editor its place to the right of it.
        EXPECT_EQ(FrameOf(Main().frmMap())->pos(), QPoint(TwipsToPixels(10), TwipsToPixels(10))) << points;
        EXPECT_EQ(FrameOf(Main().Tools().frmUnit)->pos(),
                  QPoint(TwipsToPixels(10) + mapview::MapImage::Width + 40, TwipsToPixels(10)))
            << points;
    }
}

} // namespace
} // namespace tervale::app::test
