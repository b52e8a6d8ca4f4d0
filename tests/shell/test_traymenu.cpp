// The tray menu's quick-dial items are built before any panel reads the
// menu: once the main window is made, and when a copy button of the
// contacts window adds an entry, not only when the menu is about to open.
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"

#include "cp1250.h"
#include "fakeseam.h"
#include "files.h"
#include "hayessim.h"
#include "shell/unit_main.h"
#include "tapi.h"
#include "tempdir.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

using testing_support::fake;

namespace {

class TrayMenu : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    testing_support::TempRegistry registry;
    testing_support::HayesSim sim;
    std::unique_ptr<TForm_Main> main;

    void SetUp() override {
        fake().programFolder = dir.folder();
        fake().programFile = dir.file("Kestrova");
        ASSERT_TRUE(sim.ok());
        testing_support::addModem(0, QStringLiteral("Modem"), sim.slavePath());
    }
    void TearDown() override {
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
        testing_support::pump(20);
    }
    // Whether the quick-dial item k shows the name.
    bool shows(int k, const QString& name) const {
        return main->N4->isVisible() && main->MI[k]->isVisible() && main->MI[k]->text() == name;
    }
};

TEST_F(TrayMenu, TheSettingsEntriesAreInTheMenuOnceTheMainWindowIsMade) {
    dir.write("Kestrova.ini", "[Szybkie wybieranie]\r\n02_Nazwa_=Biuro\r\n02Telefon=123\r\n"
                              "[Terminy]\r\nAUTOTERMINY=0\r\n");
    main = std::make_unique<TForm_Main>();
    EXPECT_TRUE(shows(2, QStringLiteral("Biuro")));
    EXPECT_TRUE(main->MI[2]->isEnabled());
    EXPECT_FALSE(main->MI[1]->isVisible());
}

TEST_F(TrayMenu, ACopyButtonsEntryIsInTheMenuAtOnce) {
    dir.write("Kestrova.ini", "[Terminy]\r\nAUTOTERMINY=0\r\n");
    RekordKontaktu r;
    r.pola[nota::ID] = "1";
    r.pola[nota::Nazwa] = plat::toCp1250(QStringLiteral("Kowalski Jan"));
    dir.write("Kestrova.data", plat::LineList::Join({r.Linia()}));
    main = std::make_unique<TForm_Main>();
    EXPECT_FALSE(main->N4->isVisible());
    main->KontaktyClick();
    ASSERT_NE(Form_Notatniczek, nullptr);
    Form_Notatniczek->Edit_TelKom->setText(QStringLiteral("600"));
    Form_Notatniczek->SB_SzybkieTelKom->click();
    EXPECT_TRUE(shows(1, QStringLiteral("Kowalski Jan - komórka")));
    EXPECT_EQ(main->MI[1]->property("Hint").toString(), QStringLiteral("600"));
}

} // namespace
