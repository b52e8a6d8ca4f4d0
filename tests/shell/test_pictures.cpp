// The pictures a tool window shows (toolbar, buttons, arrows, the boxes'
// calculator, the date buttons' calendar) are the program's own, drawn once:
// every opening shows the very same pixmaps, so Qt's process-wide pixmap
// cache, which files a picture under its pixmap's key, gains nothing from
// opening a window again.
#include "fakeseam.h"
#include "tempdir.h"
#include "appointments/unit_bio.h"
#include "appointments/unit_kalk.h"
#include "appointments/unit_terminy.h"
#include "contacts/unit_nota.h"
#include "shell/unit_main.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

using testing_support::fake;

namespace {

struct Window {
    const char* name;
    std::function<void(TForm_Main&)> open;
    std::function<QWidget*()> global;
    size_t atLeast; // pictures it shows
};

// The icon's key and the key of the pixmap painted for it at its size: both
// name cache entries.
using Keys = std::map<std::string, std::pair<qint64, qint64>>;

std::string path(const QObject* o, const QObject* top) {
    std::string p;
    for (; o && o != top; o = o->parent()) p = o->objectName().toStdString() + "/" + p;
    return p;
}

Keys picturesOf(QWidget* w) {
    Keys out;
    int unnamed = 0;
    auto add = [&](const QObject* o, const QIcon& icon, QSize size) {
        if (icon.isNull()) return;
        std::string key = path(o, w);
        if (o->objectName().isEmpty()) key += std::to_string(unnamed++);
        out[key] = {icon.cacheKey(), icon.pixmap(size).cacheKey()};
    };
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>()) add(b, b->icon(), b->iconSize());
    for (const QAction* a : w->findChildren<QAction*>()) add(a, a->icon(), QSize(16, 16));
    return out;
}

class Pictures : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    testing_support::TempRegistry registry;
    std::unique_ptr<TForm_Main> main;

    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file(QStringLiteral("Kestrova"));
        dir.write(QStringLiteral("Kestrova.ini"), "[Terminy]\r\nAUTOTERMINY=0\r\n");
        Biezacy = -1;
        main = std::make_unique<TForm_Main>();
    }
    void TearDown() override {
        for (QWidget* w : {static_cast<QWidget*>(Form_Notatniczek), static_cast<QWidget*>(Form_Terminy),
                           static_cast<QWidget*>(Form_Biorytmy), static_cast<QWidget*>(Form_Kalk)})
            delete w;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }
};

TEST_F(Pictures, EveryOpeningOfAWindowShowsTheSamePictures) {
    const Window windows[] = {
        {"contacts", [](TForm_Main& m) { m.KontaktyClick(); }, [] { return Form_Notatniczek; }, 17},
        {"appointments", [](TForm_Main& m) { m.TerminyClick(); }, [] { return Form_Terminy; }, 1},
        {"biorhythms", [](TForm_Main& m) { m.BiorytmyClick(); }, [] { return Form_Biorytmy; }, 3},
        {"calculations", [](TForm_Main& m) { m.KalkulacjeClick(); }, [] { return Form_Kalk; }, 1},
    };
    for (const Window& t : windows) {
        Keys first;
        for (int opening = 0; opening < 3; ++opening) {
            t.open(*main);
            QPointer<QWidget> w = t.global();
            ASSERT_TRUE(w) << t.name;
            const Keys now = picturesOf(w);
            w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            ASSERT_TRUE(w.isNull()) << t.name << ": not freed";
            if (opening == 0) {
                first = now;
                EXPECT_GE(first.size(), t.atLeast) << t.name;
                continue;
            }
            ASSERT_EQ(now.size(), first.size()) << t.name;
            for (const auto& [where, keys] : now) {
                ASSERT_TRUE(first.count(where)) << t.name << ": " << where;
                EXPECT_EQ(keys.first, first[where].first) << t.name << ": " << where << " drawn anew";
                EXPECT_EQ(keys.second, first[where].second) << t.name << ": " << where << " painted from a new pixmap";
            }
        }
    }
}

// The tray menu's images are those of every main window, and the biorhythm
// window's date button shows the menu's calendar sheet, not a copy of it.
TEST_F(Pictures, TheMenuImagesAreDrawnOnceForTheProgram) {
    std::map<std::string, qint64> keys;
    for (QAction* a : main->PopupMenu1->actions())
        if (!a->icon().isNull()) keys[a->objectName().toStdString()] = a->icon().cacheKey();
    ASSERT_GE(keys.size(), 5u);
    const qint64 calendar = keys.at("Terminy");
    main.reset();
    main = std::make_unique<TForm_Main>();
    for (QAction* a : main->PopupMenu1->actions()) {
        if (a->icon().isNull()) continue;
        EXPECT_EQ(a->icon().cacheKey(), keys[a->objectName().toStdString()]) << a->objectName().toStdString();
    }
    main->BiorytmyClick();
    ASSERT_TRUE(Form_Biorytmy);
    EXPECT_EQ(Form_Biorytmy->SB_Urodziny->icon().cacheKey(), calendar);
}

} // namespace
