// The map window's view: zoom and pan around the picture, the brush outline,
// the keyboard shortcuts, and repainting only what a redraw changed.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <vector>

#include "EditorFixture.h"
#include "mapview/FrmMap.h"
#include "shell/QtHost.h"
#include "terrain/LandscapeFilters.h"

namespace tervale::app::test {
namespace {

class MapViewTest : public EditorFixture {
protected:
    void SetUp() override { StartInstalled(); }
    FrmMap& Map() { return *Main().frmMap(); }
    MapPictureView& Picture() { return *Map().PictureFront(); }
    shell::ProgramState& State() { return Editor().State(); }

    // A real pointer event at a point of the picture widget.
    void Pointer(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QMouseEvent event(type, at, Picture().mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(&Picture(), &event);
    }
    void Landscape(int brushSize)
    {
        Main().mnuEditMap()->trigger();
        Main().BS(brushSize)->trigger();
    }
    // The outline as one rectangle per piece, in picture pixels.
    std::vector<QRect> OutlineAt(int px, int py)
    {
        Pointer(QEvent::MouseMove, QPointF(px, py), Qt::NoButton, Qt::NoButton);
        return Picture().Outline();
    }
};

TEST_F(MapViewTest, EveryZoomHandsThePicturePixelUnderThePointer)
{
    // Wrap the picture's press handler to see what the map window is handed.
    std::vector<QPoint> handed;
    auto press = Picture().OnPress;
    Picture().OnPress = [&](int button, int px, int py) {
        handed.emplace_back(px, py);
        press(button, px, py);
    };
    const QPoint pixels[] = {{0, 0}, {511, 511}, {511, 0}, {0, 511}, {137, 301}, {256, 255}};
    for (const int zoom : {100, 200, 300}) {
        Main().mnuZoom(zoom)->trigger();
        const double scale = zoom / 100.0;
        ASSERT_EQ(Picture().Scale(), scale);
        ASSERT_EQ(Picture().size(), QSize(512 * zoom / 100, 512 * zoom / 100));
        for (const QPoint pixel : pixels) {
            // The first and the last widget pixel of the picture pixel's block.
            for (const QPointF at :
                 {QPointF(pixel) * scale, (QPointF(pixel) + QPointF(1, 1)) * scale - QPointF(1, 1)}) {
                handed.clear();
                Pointer(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
                Pointer(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
                ASSERT_EQ(handed, std::vector<QPoint>{pixel}) << zoom << "% at " << at.x() << "," << at.y();
            }
        }
    }
}

TEST_F(MapViewTest, ZoomStepsFitAndTheWheelKeepThePointTheyZoomAround)
{
    Main().mnuZoom(FrmMap::FitZoom)->trigger();
    const QSize room = Map().View()->maximumViewportSize();
    EXPECT_EQ(Picture().width(), std::min(room.width(), room.height())) << "the whole picture, as large as it fits";
    EXPECT_TRUE(Main().mnuZoom(FrmMap::FitZoom)->isChecked());

    Main().mnuZoom(100)->trigger();
    QTest::keyClick(&Main(), Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(Map().ZoomPercent(), 200);
    EXPECT_TRUE(Main().mnuZoom(200)->isChecked());
    QTest::keyClick(&Main(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&Main(), Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&Main(), Qt::Key_Minus, Qt::ControlModifier); // no step below 50 %
    EXPECT_EQ(Map().ZoomPercent(), 50);
    QTest::keyClick(&Main(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(Map().ZoomPercent(), 100);

    // Ctrl+wheel over picture pixel (300, 200): a notch up is 200 %, and the
    // same picture pixel stays under the pointer.
    Main().mnuZoom(200)->trigger();
    const QPointF at(300 * 2 + 1, 200 * 2 + 1);
    const QPointF inView = Picture().mapTo(Map().View()->viewport(), at);
    QWheelEvent wheel(at, Picture().mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Picture(), &wheel);
    EXPECT_EQ(Map().ZoomPercent(), 300);
    const QPointF after = Picture().mapFrom(Map().View()->viewport(), inView.toPoint());
    EXPECT_EQ(Picture().PicturePixel(after), QPoint(300, 200));
}

TEST_F(MapViewTest, SpaceAndALeftDragPanWithoutEditing)
{
    Landscape(4);
    Main().mnuZoom(300)->trigger();
    Map().SetScrollPosition(QPoint(600, 600));
    ASSERT_EQ(Map().ScrollPosition(), QPoint(600, 600));
    const level::HeightMap before = State().Level.Map;

    QTest::keyPress(&Map(), Qt::Key_Space);
    Pointer(QEvent::MouseButtonPress, QPointF(900, 900), Qt::LeftButton, Qt::LeftButton);
    Pointer(QEvent::MouseMove, QPointF(860, 830), Qt::NoButton, Qt::LeftButton);
    Pointer(QEvent::MouseButtonRelease, QPointF(860, 830), Qt::LeftButton, Qt::NoButton);
    QTest::keyRelease(&Map(), Qt::Key_Space);
    EXPECT_EQ(Map().ScrollPosition(), QPoint(640, 670)) << "the picture follows the pointer";
    EXPECT_TRUE(State().Level.Map == before) << "a pan is no brush stroke";

    // Without Space the same drag raises the land again.
    Pointer(QEvent::MouseButtonPress, QPointF(900, 900), Qt::LeftButton, Qt::LeftButton);
    Pointer(QEvent::MouseButtonRelease, QPointF(900, 900), Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(State().Level.Map == before);
}

TEST_F(MapViewTest, TheOutlineShowsTheBrushCellsWrappedAndFollowsSizeAndMode)
{
    struct Case {
        int size;
        int px;
        int py;
        std::vector<QRect> outline;
    };
    const Case cases[] = {
        {1, 0, 0, {QRect(0, 0, 4, 4)}},
        {4, 256, 256, {QRect(64 * 4 - 12, 64 * 4 - 12, 28, 28)}},
        // Cell (1, 1): three cells back across both edges.
        {2, 1, 2, {QRect(508, 508, 4, 4), QRect(508, 0, 4, 8), QRect(0, 508, 8, 4), QRect(0, 0, 8, 8)}},
        // Cell (128, 64): across the right edge only.
        {4, 511, 255, {QRect(496, 240, 16, 28), QRect(0, 240, 12, 28)}},
        {3, 300, 511, {QRect(292, 500, 20, 12), QRect(292, 0, 20, 8)}},
    };
    for (const Case& c : cases) {
        Landscape(c.size);
        EXPECT_EQ(OutlineAt(c.px, c.py), c.outline) << "size " << c.size << " at " << c.px << "," << c.py;
    }
    // A new size redraws the outline where the pointer is; unit mode has none.
    Main().BS(1)->trigger();
    EXPECT_EQ(Picture().Outline(), std::vector<QRect>{QRect(300, 508, 4, 4)});
    Main().mnuEditUnit()->trigger();
    EXPECT_TRUE(Picture().Outline().empty());
    Landscape(1);
    OutlineAt(100, 100);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&Picture(), &leave);
    EXPECT_TRUE(Picture().Outline().empty()) << "gone with the pointer";

    // The status bar follows the pointer with no button pressed.
    OutlineAt(40, 80);
    EXPECT_EQ(Editor().Host().StatusPanel(2), "X: 11");
    EXPECT_EQ(Editor().Host().StatusPanel(3), "Y: 21");
}

TEST_F(MapViewTest, ShortcutsFireTheirItemsAndLettersStillReachThePrompt)
{
    QTest::keyClick(&Main(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(State().Map.Mode, mapview::EditMode::Landscape);
    QTest::keyClick(&Main(), Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(State().Map.BrushSize, 2);
    QTest::keyClick(&Main(), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(State().Map.Mode, mapview::EditMode::Unit);

    // F5 redraws the whole map: a cell painted over by hand comes back.
    Editor().Image().FillRect(0, 0, 4, 4, mapview::Rgb(1, 2, 3));
    QTest::keyClick(&Main(), Qt::Key_F5);
    EXPECT_NE(Editor().Image().Pixel(1, 1), mapview::Rgb(1, 2, 3));

    // The letters of the hidden prompt's word still reach it, "l" and "u" included.
    int asked = 0;
    Editor().Host().SetTextAsker([&](const std::string&, const std::string&) {
        ++asked;
        return std::optional<std::string>();
    });
    QTest::keyClicks(&Map(), "vexmora");
    EXPECT_EQ(asked, 1);
    QTest::keyClicks(&Map(), "lu");
    EXPECT_EQ(State().Map.Mode, mapview::EditMode::Unit);
}

TEST_F(MapViewTest, ARedrawRepaintsOnlyWhatItChanged)
{
    // Heights of 299 change colour under every ring of the 8x8 brush.
    State().Level.Map.Fill(299);
    terrain::DeleteAllObjects(State().Level.Objects);
    Main().mnuRedraw_Click();
    Picture().RecordRepaints();
    for (const int zoom : {100, 300}) {
        Main().mnuEditMap()->trigger();
        Main().mnuZoom(zoom)->trigger();
        const double scale = zoom / 100.0;
        const QPointF at = QPointF(101, 101) * scale; // cell (26, 26)
        Pointer(QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
        Picture().TakeRequestedRepaint();
        Pointer(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        Pointer(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
        const QRect cells(88, 88, 28, 28); // cells 23..29
        EXPECT_EQ(Picture().TakeRequestedRepaint(), QRegion(Picture().WidgetRect(cells))) << zoom << "%";

        Editor().Host().RedrawMap();
        EXPECT_TRUE(Picture().TakeRequestedRepaint().isEmpty()) << "nothing changed, nothing repainted";
    }

    // An object moved a little repaints around its old and new markers only.
    Main().mnuZoom(100)->trigger();
    Main().mnuEditUnit()->trigger();
    level::ObjectRecord& record = State().Level.Objects.Record(1);
    record = level::ObjectRecord{.UnitId1 = 1, .UnitId2 = 5, .Player = level::Player::Nature, .PosY = 30, .PosX = 20};
    Main().mnuRedraw_Click();
    State().Map.SelectedObject = 1;
    Pointer(QEvent::MouseMove, QPointF(200, 200), Qt::NoButton, Qt::NoButton);
    Picture().TakeRequestedRepaint();
    Pointer(QEvent::MouseButtonPress, QPointF(48, 60), Qt::RightButton, Qt::RightButton);
    Pointer(QEvent::MouseButtonRelease, QPointF(48, 60), Qt::RightButton, Qt::NoButton);
    ASSERT_EQ(record.PosX, 25);
    const QRect repainted = Picture().TakeRequestedRepaint().boundingRect();
    EXPECT_TRUE(repainted.contains(QRect(37, 57, 3, 3))) << "the old marker";
    EXPECT_TRUE(repainted.contains(QRect(47, 59, 3, 3))) << "the new marker";
    EXPECT_LE(repainted.width() * repainted.height(), 32 * 32);
}

// Records the regions the picture widget paints.
class PaintRecorder final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
    std::vector<QRegion> painted;
};

TEST_F(MapViewTest, ABrushEventIsPaintedOnceBeforeItsEventReturns)
{
    State().Level.Map.Fill(299);
    Main().mnuRedraw_Click();
    Landscape(4);
    QApplication::processEvents();
    PaintRecorder recorder;
    Picture().installEventFilter(&recorder);
    const QRect cells(88, 88, 28, 28); // the 8x8 brush's rings around cell (26, 26)

    Pointer(QEvent::MouseButtonPress, QPointF(101, 101), Qt::LeftButton, Qt::LeftButton);
    ASSERT_EQ(recorder.painted.size(), 1U) << "painted within the event, not posted";
    EXPECT_TRUE(recorder.painted[0].contains(Picture().WidgetRect(cells)));
    Pointer(QEvent::MouseButtonRelease, QPointF(101, 101), Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    EXPECT_EQ(recorder.painted.size(), 1U) << "and not painted again later";

    // A redraw outside a pointer's event is painted once, when events run.
    recorder.painted.clear();
    State().Map.Cache.InvalidateAll();
    Editor().Host().RedrawMap();
    QApplication::processEvents();
    EXPECT_EQ(recorder.painted.size(), 1U);
    Picture().removeEventFilter(&recorder);
}

} // namespace
} // namespace tervale::app::test
