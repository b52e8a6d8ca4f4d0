/*
 * Gives contact-window tests a fixture with their own temporary program folder and registry, and
 * an ini that sets AUTOTERMINY=0. otworz creates the main window on its first call and opens the
 * contacts window through KontaktyClick, which the tests then reach via the global
 * Form_Notatniczek. linia builds a record from an identifier, a UTF-8 name converted to CP1250 and
 * any other fields, and dane writes such lines as the data file. TearDown deletes the contacts
 * window and flushes deferred deletes before the main window is released.
 */
#pragma once
// A contacts window opened through the main window on a program folder of
// the test's own, with the recording seam.
#include "contacts/rekord_kontaktu.h"
#include "contacts/unit_nota.h"

#include "fakeseam.h"
#include "files.h"
#include "shell/unit_main.h"
#include "tempdir.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace okno {

// Converts literal UTF-8 test text into the CP1250 bytes that the record fields hold.
inline plat::Bytes pl(const char* utf8) { return plat::toCp1250(QString::fromUtf8(utf8)); }

inline plat::Bytes linia(const char* id, const char* nazwa, const std::map<nota::Pole, plat::Bytes>& inne = {}) {
    RekordKontaktu r;
    r.pola[nota::ID] = id;
    r.pola[nota::Nazwa] = pl(nazwa);
    for (const auto& [p, v] : inne) r.pola[p] = v;
    return r.Linia();
}

class OknoKontaktow : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    testing_support::TempRegistry registry;
    std::unique_ptr<TForm_Main> main;

    void SetUp() override {
        testing_support::fake().programFolder = dir.folder();
        testing_support::fake().programFile = dir.file("Kestrova");
        Biezacy = -1;
        dir.write("Kestrova.ini", "[Terminy]\r\nAUTOTERMINY=0\r\n");
    }
    void TearDown() override {
        delete Form_Notatniczek;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        main.reset();
    }
    void dane(const std::vector<plat::Bytes>& lines) { dir.write("Kestrova.data", plat::LineList::Join(lines)); }
    TForm_Notatniczek& otworz() {
        if (!main) main = std::make_unique<TForm_Main>();
        main->KontaktyClick();
        EXPECT_NE(Form_Notatniczek, nullptr);
        return *Form_Notatniczek;
    }
    void zamknij(TForm_Notatniczek& w) {
        w.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace okno
