// The window tests run on Qt's offscreen platform, so they need no display,
// with one screen of 1024 x 768 pixels at 96 dots per inch (1366 x 768 for
// the first start's layout).
#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" TERVALE_OFFSCREEN_SCREEN);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
