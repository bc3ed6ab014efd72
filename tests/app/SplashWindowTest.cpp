// The splash window's progress while the object catalogue is read: a
// catalogue of thousands of entries must not cost thousands of repaints.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include <chrono>

#include "RecordingHost.h"
#include "TempFolder.h"
#include "level/CatalogueFile.h"
#include "shell/SplashWindow.h"

namespace tervale::app::test {
namespace {

// Lets the waiting events run, as the editor's host does.
class PumpingHost final : public tervale::test::RecordingHost {
public:
    void DoEvents() override
    {
        ++doEventsCount;
        QCoreApplication::processEvents();
    }
};

class PaintCounter final : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
};

TEST(SplashWindowTest, TheBarRepaintsAtMostThirtyTimesASecondAndShowsTheEnd)
{
    tervale::test::TempFolder folder;
    level::ObjectCatalogue catalogue;
    catalogue.Resize(20000);
    level::SilentCatalogueProgress silent;
    ASSERT_TRUE(level::WriteCatalogue(catalogue, folder / "objects.ini", silent).ok);

    PumpingHost host;
    SplashWindow splash(host);
    splash.ShowSplash(folder.Path());
    PaintCounter counter;
    splash.pbLoading()->installEventFilter(&counter);
    host.doEventsCount = 0;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(level::ReadCatalogue(catalogue, folder / "objects.ini", splash).ok);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    // One at the start, one for the end, and one in each interval between.
    const auto most = 2 + elapsed / SplashWindow::ShowInterval;
    EXPECT_LE(counter.paints, most) << "in " << std::chrono::duration<double>(elapsed).count() << " s";
    EXPECT_LE(host.doEventsCount, most);
    EXPECT_EQ(splash.pbLoading()->value(), 20000);
    EXPECT_EQ(splash.Label1()->text(), "Reading objects.ini...");
}

} // namespace
} // namespace tervale::app::test
