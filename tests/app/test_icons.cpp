#include "gui/windows/app_icons.h"
#include "gui/windows/lamp_icons.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Share of pixels that are not fully transparent: a picture whose resource is missing or did not
// register renders as an empty square.
double coverage(const QPixmap& pm) {
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            drawn += qAlpha(img.pixel(x, y)) > 0;
    }
    return double(drawn) / (img.width() * img.height());
}

int maxAlpha(const QPixmap& pm) {
    const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    int best = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x)
            best = std::max(best, qAlpha(img.pixel(x, y)));
    }
    return best;
}

using Picture = AppIcons::Picture;

TEST(Icons, EveryPictureIsDrawnAtEverySizeAndFadesWhenDisabled) {
    for (Picture picture :
         {Picture::New, Picture::Open, Picture::Save, Picture::Access, Picture::Connection,
          Picture::Oscilloscope, Picture::Firmware, Picture::Program, Picture::Schema}) {
        SCOPED_TRACE(int(picture));
        const QIcon icon = AppIcons::icon(picture);
        for (int size : {16, 32, 48}) {
            const QPixmap normal = icon.pixmap(size, size, QIcon::Normal);
            EXPECT_EQ(normal.width(), size);
            EXPECT_GT(coverage(normal), 0.15);
            EXPECT_EQ(maxAlpha(normal), 255);
            EXPECT_LT(maxAlpha(icon.pixmap(size, size, QIcon::Disabled)), 128);
        }
    }
}

TEST(Icons, LampsAreRoundAndDifferOnAndOff) {
    const Lamp lamps[] = {Lamp::GreenOff, Lamp::GreenOn, Lamp::YellowOff,
                          Lamp::YellowOn, Lamp::RedOff,  Lamp::RedOn};
    QList<QImage> seen;
    for (Lamp lamp : lamps) {
        SCOPED_TRACE(LampIcons::name(lamp));
        const QPixmap pm = LampIcons::pixmap(lamp);
        ASSERT_EQ(pm.width(), 14);
        const QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
        // Glass in the middle, nothing in the corners.
        EXPECT_EQ(qAlpha(img.pixel(7, 7)), 255);
        EXPECT_EQ(qAlpha(img.pixel(0, 0)), 0);
        for (const QImage& other : seen)
            EXPECT_NE(img, other);
        seen.append(img);
    }
}

TEST(Icons, AnUnknownResourceGivesAnEmptyPicture) {
    EXPECT_EQ(coverage(AppIcons::render(QStringLiteral(":/icons/none.svg"), 16)), 0.0);
}

} // namespace
