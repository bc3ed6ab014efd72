/*
 * Checks that the preview window stays blank until its picture is double-clicked, by gathering the
 * colours in its image before and after. The level holds one raised cell and one red shaman,
 * enough for the drawing to show recognisable colours.
 */
#include <gtest/gtest.h>

#include <set>

#include <QImage>
#include <QLabel>
#include <QTest>

#include "preview/FrmPreview.h"

namespace tervale::test {
namespace {

TEST(FrmPreviewTest, DrawsTheLevelOnlyWhenThePictureIsDoubleClicked)
{
    level::Level level;
    level.Map.Heights(64, 64) = 500;
    level::ObjectRecord& shaman = level.Objects.Record(1);
    shaman.UnitId1 = 7;
    shaman.UnitId2 = 1;
    shaman.Player = 1;
    shaman.PosX = 130;
    shaman.PosY = 130;
    app::FrmPreview window(level);
    window.show();
    EXPECT_EQ(window.windowTitle(), "Preview");
    const auto* label = window.findChild<QLabel*>("Label1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), "Double-click the image to refresh it!");

    const auto colours = [&window] {
        std::set<QRgb> seen;
        const QImage& image = window.Image();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // The mask drops the alpha byte, so colours compare as plain red, green and blue.
                seen.insert(image.pixel(x, y) & 0xFFFFFFU);
            }
        }
        return seen;
    };
    // A single colour means an untouched background.
    EXPECT_EQ(colours().size(), 1U); // nothing drawn before the double-click

    QTest::mouseDClick(window.Picture(), Qt::LeftButton);
    const std::set<QRgb> drawn = colours();
    EXPECT_TRUE(drawn.count(0xFF0000U)) << "the red shaman and the axes";
    EXPECT_TRUE(drawn.count(0xFFFFFFU)) << "the marker's white rim";
    EXPECT_TRUE(drawn.count(0x604000U)) << "the border at sea level";
    // The label must show the image at its own size, not scaled.
    EXPECT_EQ(window.Picture()->pixmap().toImage().size(), window.Image().size());
}

} // namespace
} // namespace tervale::test
