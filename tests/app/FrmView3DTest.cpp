/*
 * Opens the 3D preview inside a running editor and checks what it draws and how its camera answers
 * the mouse. The tests begin with Open, which triggers the menu action and waits for a first
 * frame, so that later comparisons have a drawn picture to start from. Mouse input goes as events
 * to the picture label, and the results are read back from the camera, the image and the frame
 * counter. Edits take another path: heights are changed in the editor's state, then the host is
 * asked to redraw the map.
 */
#include <gtest/gtest.h>

#include <set>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>

#include "EditorFixture.h"
#include "preview/FrmView3D.h"
#include "shell/MdiMain.h"
#include "shell/QtHost.h"

namespace tervale::app::test {
namespace {

class FrmView3DTest : public EditorFixture {
protected:
    void SetUp() override { StartInstalled(); }

    // Opens the window from the Edit menu and waits for its first picture.
    FrmView3D& Open()
    {
        auto* item = Main().findChild<QAction*>(QStringLiteral("mnu3DPreview"));
        EXPECT_NE(item, nullptr);
        item->trigger();
        FrmView3D* view = Main().View3D();
        EXPECT_NE(view, nullptr);
        // Runs the event loop until a frame is counted and gives up after five seconds; the
        // window's timer could not fire if the test simply slept.
        EXPECT_TRUE(QTest::qWaitFor([view] { return view->FramesDrawn() > 0; }, 5000));
        // Let the window settle at its size.
        QTest::qWait(2 * FrmView3D::RedrawIntervalMs);
        return *view;
    }

    static std::set<QRgb> Colours(const QImage& image)
    {
        std::set<QRgb> seen;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // Drops the alpha byte, so an opaque 0xFF604000 is stored as 0x604000 and matches
                // a plain colour value.
                seen.insert(image.pixel(x, y) & 0xFFFFFFU);
            }
        }
        return seen;
    }

    static void Mouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        // A move carries no button of its own, because none changed state; what is still pressed
        // comes from held. On a release held is already empty.
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

TEST_F(FrmView3DTest, TheMenuItemOpensTheShadedViewOfTheLevel)
{
    FrmView3D& view = Open();
    EXPECT_TRUE(m_messages.empty());
    EXPECT_EQ(view.windowTitle(), "3D view");
    EXPECT_TRUE(view.isVisible());
    EXPECT_EQ(view.Image().size(), view.Picture()->size());
    EXPECT_GT(Colours(view.Image()).size(), 50U) << "a lit relief, not a blank";

    // The check box switches to the wire frame and back.
    view.WireFrame()->setChecked(true);
    EXPECT_TRUE(Colours(view.Image()).count(0x604000U)) << "the wire frame's border at sea level";
    view.WireFrame()->setChecked(false);
    EXPECT_FALSE(Colours(view.Image()).count(0x604000U));
}

TEST_F(FrmView3DTest, ADragTurnsTheWheelZoomsAndADoubleClickResets)
{
    FrmView3D& view = Open();
    QLabel* picture = view.Picture();
    const QImage before = view.Image().copy();
    const preview::OrbitCamera start = view.Camera();

    Mouse(picture, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    Mouse(picture, QEvent::MouseMove, {130, 100}, Qt::LeftButton);
    Mouse(picture, QEvent::MouseMove, {150, 120}, Qt::LeftButton);
    Mouse(picture, QEvent::MouseButtonRelease, {150, 120}, Qt::NoButton);
    // The two moves add up: 30 + 20 = 50 pixels across and 0 + 20 = 20 down from the press at
    // (100, 100).
    EXPECT_FLOAT_EQ(view.Camera().Yaw, start.Yaw + 50 * FrmView3D::DegreesPerPixel);
    EXPECT_FLOAT_EQ(view.Camera().Pitch, start.Pitch + 20 * FrmView3D::DegreesPerPixel);
    EXPECT_NE(view.Image(), before) << "the picture turned with the drag";
    // A move without the button held turns nothing.
    Mouse(picture, QEvent::MouseMove, {300, 200}, Qt::NoButton);
    EXPECT_FLOAT_EQ(view.Camera().Yaw, start.Yaw + 50 * FrmView3D::DegreesPerPixel);

    // An angle delta of 240 is two wheel notches of 120. The expected factor 0.81 is 0.9 × 0.9,
    // one 0.9 for each notch.
    QWheelEvent wheel(QPointF(100, 100), QPointF(picture->mapToGlobal(QPoint(100, 100))), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(picture, &wheel);
    EXPECT_NEAR(view.Camera().Distance, start.Distance * 0.81F, 0.01F);

    QTest::mouseDClick(picture, Qt::LeftButton, {}, {10, 10});
    EXPECT_EQ(view.Camera().Yaw, start.Yaw);
    EXPECT_EQ(view.Camera().Distance, start.Distance);
    EXPECT_EQ(view.Image(), before);
}

TEST_F(FrmView3DTest, EditsRedrawTheViewAtMostTenTimesASecond)
{
    FrmView3D& view = Open();
    const QImage before = view.Image().copy();
    const int frames = view.FramesDrawn();

    // A burst of changes, each ending in a map redraw as a brush stroke's
    // steps do (which let waiting events run, the view's timer among them).
    QElapsedTimer clock;
    clock.start();
    // Raises cells 40 to 69 of row 64, one per step, with a redraw request after each.
    for (int step = 0; step < 30; ++step) {
        Editor().State().Level.Map.Heights(40 + step, 64) = 1024;
        Editor().Host().RedrawMap();
    }
    // Leaves time for a redraw still pending after the last step, so that it is counted below.
    QTest::qWait(3 * FrmView3D::RedrawIntervalMs);
    const qint64 took = clock.elapsed();
    const int drawn = view.FramesDrawn() - frames;
    EXPECT_GE(drawn, 1);
    // The limit follows the measured time, so a slow machine does not fail the test. With an
    // interval of 100 ms and 450 ms elapsed it would allow 4 + 1 = 5 frames.
    EXPECT_LE(drawn, took / FrmView3D::RedrawIntervalMs + 1) << "at most ten a second over " << took << " ms";
    EXPECT_NE(view.Image(), before) << "the new ridge shows";
    // Without changes nothing more is drawn.
    QTest::qWait(3 * FrmView3D::RedrawIntervalMs);
    const int settled = view.FramesDrawn();
    EXPECT_EQ(settled, frames + drawn);

    // A hidden view only notes the change, and draws it when shown again.
    MdiMain::HideChild(&view);
    Editor().State().Level.Map.Heights(20, 20) = 1024;
    Editor().Host().RedrawMap();
    QTest::qWait(2 * FrmView3D::RedrawIntervalMs);
    EXPECT_EQ(view.FramesDrawn(), settled);
    MdiMain::ShowChild(&view);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.FramesDrawn() > settled; }, 5000));
}

} // namespace
} // namespace tervale::app::test
