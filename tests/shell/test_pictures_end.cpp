// The shared pictures end with the application that made them, while it
// still exists, and a later application gets its own: no pixmap outlives
// the GUI. Each case makes and ends applications of its own.
#include "contacts/nota_obrazki.h"
#include "shell/pictures.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Seen {
    int made = 0, released = 0;
    bool guiAtRelease = false;
} seen;

// Stands for a picture: notes when it is made and when it goes.
struct Probe {
    QPixmap picture{8, 8};
    Probe() { ++seen.made; }
    Probe(const Probe&) = delete;
    Probe(Probe&&) = delete;
    ~Probe() {
        ++seen.released;
        seen.guiAtRelease = QGuiApplication::instance() && QGuiApplication::primaryScreen();
    }
};

struct Drawn {
    std::unique_ptr<Probe> p{std::make_unique<Probe>()};
};

Drawn makeProbe() { return {}; }

int argc = 1;
char name[] = "test_pictures_end";
char* argv[] = {name, nullptr};

TEST(PicturesEnd, HeldUntilTheApplicationEndsAndMadeAnewForTheNext) {
    for (int round = 1; round <= 2; ++round) {
        {
            QApplication app(argc, argv);
            const Probe* first = pictures::Shared<makeProbe>().p.get();
            EXPECT_EQ(pictures::Shared<makeProbe>().p.get(), first) << "round " << round;
            EXPECT_EQ(seen.made, round);
            EXPECT_EQ(seen.released, round - 1);
        }
        EXPECT_EQ(seen.released, round) << "round " << round << ": outlived the application";
        EXPECT_TRUE(seen.guiAtRelease) << "round " << round << ": released after the GUI went";
    }
}

// The organiser's own sets, drawn in a second application after the first
// ended: whole pictures, not the first application's released ones.
TEST(PicturesEnd, TheOrganisersPicturesWorkInALaterApplication) {
    for (int round = 1; round <= 2; ++round) {
        QApplication app(argc, argv);
        for (const QIcon& icon : nota::ObrazkiPaska()) {
            const QImage img = icon.pixmap(20, 20).toImage();
            ASSERT_FALSE(img.isNull()) << "round " << round;
            bool drawn = false;
            for (int y = 0; y < img.height() && !drawn; ++y)
                for (int x = 0; x < img.width() && !drawn; ++x) drawn = qAlpha(img.pixel(x, y)) != 0;
            EXPECT_TRUE(drawn) << "round " << round;
        }
        EXPECT_EQ(pictures::menuImages().size(), 10u);
        EXPECT_FALSE(pictures::trayFace(pictures::Face::Red).pixmap(32, 32).isNull());
    }
}

} // namespace
