// What start-up does ahead to show the first windows sooner: pictures decoded
// on a second thread, title bar icons made once. Neither may change what the
// windows show.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QStyleFactory>

#include <filesystem>
#include <memory>

#include "TempFolder.h"
#include "startup/PicturePreload.h"
#include "style/CachingStyle.h"

namespace tervale::app::test {
namespace {

namespace fs = std::filesystem;

QImage Picture(const QColor& colour)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(StartAheadTest, APreloadedPictureIsHandedOverOnceAndAFileWrittenSinceIsRead)
{
    tervale::test::TempFolder folder;
    const fs::path red = folder.Path() / "red.png";
    const fs::path later = folder.Path() / "later.png";
    ASSERT_TRUE(Picture(Qt::red).save(QString::fromStdString(red.string())));

    // In this order, so by the time red is handed over, later has been looked
    // for and not found.
    PreloadPictures({later, red});
    EXPECT_EQ(LoadPicture(red).toImage().convertToFormat(QImage::Format_RGB32), Picture(Qt::red));

    // Changed after it was read ahead: the next load reads it again.
    ASSERT_TRUE(Picture(Qt::blue).save(QString::fromStdString(red.string())));
    EXPECT_EQ(LoadPicture(red).toImage().convertToFormat(QImage::Format_RGB32), Picture(Qt::blue));

    // Not there when it was read ahead (as on a first start, before the
    // pictures are unpacked), there when asked for.
    ASSERT_TRUE(Picture(Qt::green).save(QString::fromStdString(later.string())));
    EXPECT_EQ(LoadPicture(later).toImage().convertToFormat(QImage::Format_RGB32), Picture(Qt::green));

    EXPECT_TRUE(LoadPicture(folder.Path() / "missing.png").isNull());
}

TEST(StartAheadTest, TitleBarIconsAreMadeOnceAndLookAsTheStyleDrawsThem)
{
    CachingStyle caching(QStringLiteral("Fusion"));
    const std::unique_ptr<QStyle> plain(QStyleFactory::create(QStringLiteral("Fusion")));
    for (const QStyle::StandardPixmap which : {QStyle::SP_TitleBarNormalButton, QStyle::SP_TitleBarMinButton,
                                               QStyle::SP_TitleBarMaxButton, QStyle::SP_TitleBarCloseButton}) {
        const QIcon first = caching.standardIcon(which);
        EXPECT_EQ(caching.standardIcon(which).cacheKey(), first.cacheKey()) << which;
        EXPECT_EQ(first.pixmap(16).toImage(), plain->standardIcon(which).pixmap(16).toImage()) << which;
    }
    // Icons that may depend on the widget are asked of the style each time.
    EXPECT_EQ(caching.standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage(),
              plain->standardIcon(QStyle::SP_ArrowBack).pixmap(16).toImage());
}

} // namespace
} // namespace tervale::app::test
