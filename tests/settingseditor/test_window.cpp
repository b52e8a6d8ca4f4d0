// The settings editor's main window: marks, counts, masters, the menu-delay
// edit, hints, the closing question and the passes behind the buttons.
#include "storefixture.h"
#include "unit1.h"

#include "fakeseam.h"
#include "seam.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <vector>
#include <memory>

using namespace vardel2_test;
using plat::REG_BINARY;
using plat::REG_DWORD;
using plat::REG_SZ;
using testing_support::fake;

namespace {

// Tests for the settings editor's main window, TForm1, run against the store fixture and the fake
// platform seam, which records message boxes and opened pages and answers boxes from a queue. Each
// test fills the store with PutAll or WriteStoreFile before Open builds the window, because the
// window reads the store while it is being built. The tests then drive the window with real Qt
// events: key presses, focus loss, mouse moves and button clicks. They check the change count, the
// blue marks and the Tag of each control, the enabled state of the "Zastosuj" button, and what
// ends up in the store. TearDown clears ChangeCount before the window is destroyed, so destroying
// it raises no closing question. The contrast helpers at the end apply the sRGB relative-luminance
// formula to check that the about note is readable.
class Window : public StoreTest {
protected:
    // The window under test. Each Open replaces it, which destroys any earlier window first.
    std::unique_ptr<TForm1> form;

    // Call this only after the store is prepared, because values are read while the window is
    // built.
    void Open() {
        form = std::make_unique<TForm1>();
        form->show();
    }
    void TearDown() override {
        // Nothing pending: closing asks nothing.
        if (form) form->ChangeCount = 0;
        // The window is destroyed before the fixture's own teardown, so nothing it does on close
        // runs against a torn-down store.
        form.reset();
        StoreTest::TearDown();
    }

    // Sends a press and then a release straight to the widget, so the widget does not need focus.
    // The text argument, not the key code, carries the character, and one test relies on this by
    // typing several digits under Qt::Key_0.
    static void Type(QWidget* w, int key, const QString& text) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(w, &release);
    }
    // Delivers only the focus-out event. Focus does not actually move, but the edit's leave
    // handling still runs.
    static void Leave(QWidget* w) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &out);
    }
    // Moves the mouse to local point (2,2) with no button held, which is enough to trigger the
    // hint update for the widget under it.
    static void Hover(QWidget* w) {
        const QPointF local(2, 2);
        QMouseEvent move(QEvent::MouseMove, local, w->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }
    // True when the control's font colour is the colour used to mark a pending change.
    static bool Blue(const QWidget* w) { return TForm1::FontColour(w) == ChangedColour; }
};

TEST_F(Window, StartsOnTheAboutPageWithNothingPending) {
    PutAll({{HKEY_CURRENT_USER, kPolicyExplorer, "NoRun", REG_DWORD, Dw(1)},
            {HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_SZ, "Tip"}});
    Open();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Vardelmonter Windows 98"));
    EXPECT_EQ(form->size(), QSize(592, 343));
    EXPECT_EQ(form->PageControl1->currentWidget(), form->OProgramie);
    // The page count and the tab text at index 7 pin down the order of the tabs.
    EXPECT_EQ(form->PageControl1->count(), 9);
    EXPECT_EQ(form->PageControl1->tabText(7), QStringLiteral("Ograniczenia 2"));
    EXPECT_TRUE(form->LabelHint->text().isEmpty());
    EXPECT_FALSE(form->ZastosujButton->isEnabled());
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_FALSE(form->Loading);
    EXPECT_TRUE(form->BoxNoRun->isChecked());
    EXPECT_EQ(form->MyComputerEdit->text(), QStringLiteral("Tip"));
    EXPECT_FALSE(form->RestartSystemBox->isEnabled());
    EXPECT_FALSE(form->CloseSystemBox->isEnabled());
    EXPECT_FALSE(form->RCIButton->isEnabled());
    // There are 39 entries, and index 12 is checked by its caption.
    EXPECT_EQ(form->IconsListBox->count(), 39);
    EXPECT_EQ(form->IconsListBox->item(12)->text(), QStringLiteral("Dyskietka 3,5'"));
    // The banner is decoded from its JPEG.
    ASSERT_FALSE(form->Image1->pixmap().isNull());
    EXPECT_EQ(form->Image1->pixmap().size(), QSize(197, 197));
    EXPECT_TRUE(fake().boxes.empty());
}

// Each row number in the table should map, through RowControl, to a control placed on the expected
// page.
TEST_F(Window, EveryRowHasItsControlOnItsPage) {
    Open();
    const struct {
        // An inclusive range of row numbers, so a pair such as {27, 27} covers exactly one row.
        int first, last;
        QWidget* page;
    } pages[] = {{2, 11, form->MenuStart},    {27, 27, form->Ograniczenia}, {28, 40, form->Ograniczenia2},
                 {51, 61, form->Podpowiedzi}, {62, 64, form->Eksplorator},  {65, 67, form->System}};
    for (const auto& p : pages)
        for (int row = p.first; row <= p.last; ++row) EXPECT_TRUE(p.page->isAncestorOf(form->RowControl(row))) << row;
    // Counts every check box anywhere under the form, not just those that belong to rows.
    EXPECT_EQ(form->findChildren<QCheckBox*>().size(), 54);
    EXPECT_EQ(form->BoxNoSetFolders->text(),
              QStringLiteral("Ukryj funkcję 'Ustawienia' -> 'Panel Sterowania' i 'Drukarki'"));
    EXPECT_EQ(form->NoNetSetupBox->parentWidget(), static_cast<QWidget*>(form->GroupBox4));
    // At its place; a caption wider than drawn for takes the room beside it.
    EXPECT_EQ(form->NoNetSetupBox->pos(), QPoint(8, 0));
    EXPECT_GE(form->NoNetSetupBox->width(), 113);
    EXPECT_GE(form->NoNetSetupBox->width(), form->NoNetSetupBox->sizeHint().width());
    EXPECT_EQ(form->MyComputerEdit->geometry(), QRect(104, 0, 449, 17));
    EXPECT_EQ(form->EditMenuShowDelay->parentWidget(), static_cast<QWidget*>(form->MenuShowDelayPanel));
    EXPECT_EQ(form->EditMenuShowDelay->maxLength(), 4);
    EXPECT_EQ(form->InternetEdit->height(), 21);
}

// Each click toggles the mark. An odd number of clicks marks the box, and an even number restores
// the page's own font colour and brings the count back to zero.
TEST_F(Window, CheckBoxMarkFollowsOddClicks) {
    Open();
    form->BoxNoRun->click();
    EXPECT_TRUE(Blue(form->BoxNoRun));
    EXPECT_EQ(TForm1::Tag(form->BoxNoRun), 1);
    EXPECT_EQ(form->ChangeCount, 1);
    EXPECT_TRUE(form->ZastosujButton->isEnabled());
    form->BoxNoRun->click();
    EXPECT_FALSE(Blue(form->BoxNoRun));
    EXPECT_EQ(TForm1::FontColour(form->BoxNoRun), TForm1::FontColour(form->MenuStart));
    EXPECT_EQ(TForm1::Tag(form->BoxNoRun), 0);
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_FALSE(form->ZastosujButton->isEnabled());
}

// Typing a character and then deleting it counts as two changes, even though the text ends up
// where it started. The panel, its label and the edit's text colour all turn blue.
TEST_F(Window, EditTypedAndDeletedCountsTwo) {
    Open();
    Type(form->NetworkEdit, Qt::Key_A, QStringLiteral("a"));
    Type(form->NetworkEdit, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(form->NetworkEdit->text(), QString());
    EXPECT_EQ(form->ChangeCount, 2);
    EXPECT_TRUE(Blue(form->NetworkPanel));
    EXPECT_TRUE(Blue(form->NetworkPanel->findChild<QLabel*>()));
    EXPECT_EQ(form->NetworkEdit->palette().color(QPalette::Active, QPalette::Text), ChangedColour);
    EXPECT_TRUE(form->ZastosujButton->isEnabled());
    EXPECT_FALSE(Blue(form->MyComputerPanel));

    // The fake box answers Cancel, so close() is refused, the window stays open and nothing
    // pending is lost.
    fake().boxAnswers = {plat::IDCANCEL};
    EXPECT_FALSE(form->close());
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("Czy chcesz zapisać zmiany przed zamknięciem ?"));
    EXPECT_EQ(fake().boxes[0].caption, QStringLiteral("Potwierdzenie"));
    EXPECT_EQ(fake().boxes[0].flags, 0x23u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ChangeCount, 2);

    // Reading again drops every mark and resets the count, even though the edit was never given
    // back its stored text by hand.
    form->OdczytajButton->click();
    EXPECT_FALSE(Blue(form->NetworkPanel));
    EXPECT_FALSE(Blue(form->NetworkPanel->findChild<QLabel*>()));
    EXPECT_EQ(TForm1::Tag(form->NetworkEdit), 0);
    EXPECT_EQ(form->ChangeCount, 0);
}

// A setText call from code is not counted as a change and sets no mark. Only user editing marks a
// control.
TEST_F(Window, ProgramTextNeverMarks) {
    PutAll({{HKEY_CLASSES_ROOT, kMyComputer, "InfoTip", REG_SZ, "Tip"}});
    Open();
    form->MyComputerEdit->setText(QStringLiteral("by the program"));
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_EQ(TForm1::Tag(form->MyComputerEdit), 0);
    form->OdczytajButton->click();
    EXPECT_EQ(form->MyComputerEdit->text(), QStringLiteral("Tip"));
    EXPECT_EQ(form->ChangeCount, 0);
}

TEST_F(Window, MasterBoxesAfterReadAndOnClick) {
    PutAll({{HKEY_CURRENT_USER, kPolicySystem, "NoSecCPL", REG_DWORD, Dw(1)},
            {HKEY_CURRENT_USER, kPolicyNetwork, "NoNetSetup", REG_DWORD, Dw(1)},
            {HKEY_CURRENT_USER, kPolicyNetwork, "NoNetSetupIDPage", REG_DWORD, Dw(1)}});
    Open();
    for (QCheckBox* b :
         {form->NoPwdPageBox, form->NoAdminPageBox, form->NoProfilePageBox, form->NoNetSetupIDPageBox,
          form->NoNetSetupSecurityPageBox, form->NoFileSharingControlBox, form->NoPrintSharingControlBox})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(form->NoNetSetupIDPageBox->isChecked()); // its own value
    EXPECT_TRUE(form->NoDispBackgroundPageBox->isEnabled());
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_FALSE(Blue(form->NoSecCPLBox));

    // Clicking a master box marks it and disables the four boxes beneath it. A second click
    // restores them, and the count goes back to zero.
    form->NoDispCPLBox->click();
    EXPECT_TRUE(Blue(form->NoDispCPLBox));
    for (QCheckBox* b : {form->NoDispBackgroundPageBox, form->NoDispScrSavPageBox, form->NoDispAppearancePageBox,
                         form->NoDispSettingsPageBox})
        EXPECT_FALSE(b->isEnabled());
    form->NoDispCPLBox->click();
    EXPECT_FALSE(Blue(form->NoDispCPLBox));
    EXPECT_TRUE(form->NoDispSettingsPageBox->isEnabled());
    EXPECT_EQ(form->ChangeCount, 0);
}

// Starting from "40" with the cursor at 0, the letter and the accented character are refused. "5"
// gives "540", and Delete then removes the "4" after the cursor, giving "50". Only those two
// accepted edits are counted.
TEST_F(Window, MenuDelayEditTakesDigitsOnly) {
    PutAll({{HKEY_CURRENT_USER, kDesktop, "MenuShowDelay", REG_SZ, "40"}});
    Open();
    QLineEdit* e = form->EditMenuShowDelay;
    e->setCursorPosition(0);
    Type(e, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(e->text(), QStringLiteral("40"));
    Type(e, Qt::Key_Delete, QString()); // still refused
    EXPECT_EQ(e->text(), QStringLiteral("40"));
    Type(e, Qt::Key_Aacute, QStringLiteral("á")); // above code 127
    EXPECT_EQ(e->text(), QStringLiteral("40"));
    Type(e, Qt::Key_5, QStringLiteral("5"));
    EXPECT_EQ(e->text(), QStringLiteral("540"));
    Type(e, Qt::Key_Delete, QString()); // accepted state again
    EXPECT_EQ(e->text(), QStringLiteral("50"));
    EXPECT_EQ(form->ChangeCount, 2);
    // Characters composed by an input method pass the same filter.
    const auto Compose = [e](const QString& text) {
        QInputMethodEvent im;
        im.setCommitString(text);
        QApplication::sendEvent(e, &im);
    };
    e->setCursorPosition(0);
    Compose(QStringLiteral("á"));
    EXPECT_EQ(e->text(), QStringLiteral("50"));
    Compose(QStringLiteral("7"));
    EXPECT_EQ(e->text(), QStringLiteral("750"));
}

// The stored "  400 " is six characters, more than the four the edit allows to be typed, yet it is
// shown in full.
TEST_F(Window, MenuDelayShowsALongerStoredTextWholeAndTypesNoFurther) {
    PutAll({{HKEY_CURRENT_USER, kDesktop, "MenuShowDelay", REG_SZ, "  400 "}});
    Open();
    QLineEdit* e = form->EditMenuShowDelay;
    EXPECT_EQ(e->text(), QStringLiteral("  400 "));
    e->setCursorPosition(static_cast<int>(e->text().size()));
    Type(e, Qt::Key_1, QStringLiteral("1")); // over the four characters one may type
    EXPECT_EQ(e->text(), QStringLiteral("  400 "));
    EXPECT_EQ(form->ChangeCount, 0);
    // Backspace removes the trailing space, giving "  400", and that counts as one change. The
    // test expects Apply to store "400" without the leading spaces.
    Type(e, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(e->text(), QStringLiteral("  400"));
    EXPECT_EQ(form->ChangeCount, 1);
    form->ZastosujButton->click();
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kDesktop, "MenuShowDelay")->data, Bytes("400"));

    // After a short text the limit is four again.
    e->selectAll();
    Type(e, Qt::Key_1, QStringLiteral("1"));
    for (const char* d : {"2", "3", "4", "5"}) Type(e, Qt::Key_0, QString::fromLatin1(d));
    EXPECT_EQ(e->text(), QStringLiteral("1234"));
    EXPECT_EQ(e->maxLength(), 4);
}

// A stored text longer than Qt's default limit of an edit is shown whole,
// and a change made and taken back writes it back byte for byte.
TEST_F(Window, AnEditHoldsAStoredTextOfAnyLength) {
    // Repeats the byte pattern and cuts it to exactly 200000 bytes. Code page 1250 gives one
    // character per byte, so the edit should hold 200000 characters.
    Bytes owner;
    while (owner.size() < 200000) owner += "W\xB3\xB9\x9C\xE6iciel ";
    owner.resize(200000);
    PutAll({{HKEY_LOCAL_MACHINE, kCurrentVersion, "RegisteredOwner", REG_SZ, owner}});
    Open();
    QLineEdit* e = form->RegisteredOwnerEdit;
    EXPECT_EQ(e->text().size(), 200000);
    EXPECT_TRUE(e->text() == plat::fromCp1250(owner));
    e->setCursorPosition(static_cast<int>(e->text().size()));
    // Appending a character and removing it again counts as two changes, so Apply rewrites the
    // value. The stored bytes must match the original in both length and content.
    Type(e, Qt::Key_X, QStringLiteral("x"));
    EXPECT_EQ(e->text().size(), 200001);
    Type(e, Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(form->ChangeCount, 2);
    form->ZastosujButton->click();
    const std::optional<plat::RegValue> stored = Value(HKEY_LOCAL_MACHINE, kCurrentVersion, "RegisteredOwner");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->data.size(), owner.size());
    EXPECT_TRUE(stored->data == owner);
}

// Tab runs from the tab bar through the shown page's controls to the
// buttons and back to the tab bar; Shift+Tab the same way back.
TEST_F(Window, TabRunsFromTheTabBarThroughThePageToTheButtons) {
    Open();
    // Key clicks only move focus inside the active window, so the form is made active before any
    // Tab is sent.
    QApplication::setActiveWindow(form.get());
    QWidget* bar = form->PageControl1->tabBar();
    for (QWidget* page : {form->MenuStart, form->Ikony}) {
        SCOPED_TRACE(page->objectName().toStdString());
        form->PageControl1->setCurrentWidget(page);
        for (const bool back : {false, true}) {
            SCOPED_TRACE(back ? "Shift+Tab" : "Tab");
            bar->setFocus(Qt::TabFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), bar);
            std::vector<QWidget*> seen;
            // The loop is capped at 200 steps so that a focus chain that never returns to the tab
            // bar fails the assertion instead of looping forever.
            for (int i = 0; i < 200; ++i) {
                QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                                back ? Qt::ShiftModifier : Qt::NoModifier);
                if (QApplication::focusWidget() == bar) break;
                seen.push_back(QApplication::focusWidget());
            }
            ASSERT_EQ(QApplication::focusWidget(), bar) << "the cycle does not come back to the tab bar";
            // The Shift+Tab walk is reversed so that both directions are checked against the same
            // forward order.
            if (back) std::reverse(seen.begin(), seen.end());
            // The page's controls, then "Odczytaj" and "Zamknij" ("Zastosuj"
            // is disabled with nothing pending).
            ASSERT_GE(seen.size(), 3u);
            EXPECT_EQ(seen[seen.size() - 2], form->OdczytajButton);
            EXPECT_EQ(seen[seen.size() - 1], form->CloseButton);
            for (size_t i = 0; i + 2 < seen.size(); ++i)
                EXPECT_TRUE(page->isAncestorOf(seen[i]))
                    << i << " " << seen[i]->objectName().toStdString() << " " << seen[i]->metaObject()->className();
        }
    }
    // With a change pending "Zastosuj" comes before them.
    form->PageControl1->setCurrentWidget(form->MenuStart);
    // "Zastosuj" is enabled by hand here, with no change actually made, and disabled again at the
    // end.
    form->ZastosujButton->setEnabled(true);
    form->OdczytajButton->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->OdczytajButton, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form->ZastosujButton);
    QTest::keyClick(form->ZastosujButton, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(form->MenuStart->isAncestorOf(QApplication::focusWidget()));
    form->ZastosujButton->setEnabled(false);
}

// With no MenuShowDelay in the store the edit starts empty. Losing focus fills in "50" without
// marking anything or counting a change.
TEST_F(Window, MenuDelayFallbackMarksOnlyAfterTyping) {
    PutAll({{HKEY_CURRENT_USER, kDesktop, nullptr, 0, {}}});
    Open();
    QLineEdit* e = form->EditMenuShowDelay;
    EXPECT_EQ(e->text(), QString());
    Leave(e);
    EXPECT_EQ(e->text(), QStringLiteral("50"));
    EXPECT_EQ(TForm1::Tag(e), 0);
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_FALSE(form->ZastosujButton->isEnabled());

    form->OdczytajButton->click();
    // Typing "7" and deleting it leaves the edit empty. This time the "50" filled in on focus loss
    // is marked, and Apply writes it to the store.
    Type(e, Qt::Key_7, QStringLiteral("7"));
    Type(e, Qt::Key_Backspace, QStringLiteral("\b"));
    Leave(e);
    EXPECT_EQ(e->text(), QStringLiteral("50"));
    EXPECT_EQ(TForm1::Tag(e), 1);
    form->ZastosujButton->click();
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kDesktop, "MenuShowDelay")->data, Bytes("50"));
    EXPECT_EQ(form->ChangeCount, 0);
}

TEST_F(Window, ApplyWritesMarkedRowsAndRereads) {
    Open();
    // Both boxes are marked. After Apply the controls are read back from the store, so
    // FlexibleBinBox shows unchecked because no "Attributes" value was created for it.
    form->NoDrivesBox->click();
    form->FlexibleBinBox->click(); // no "Attributes" value: never created
    ASSERT_EQ(form->ChangeCount, 2);
    form->ZastosujButton->click();
    EXPECT_TRUE(fake().boxes.empty());
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoDrives")->data, Dw(0x03FFFFFF));
    EXPECT_FALSE(Value(HKEY_CLASSES_ROOT, kBinFolder, "Attributes").has_value());
    EXPECT_TRUE(form->NoDrivesBox->isChecked());
    EXPECT_FALSE(form->FlexibleBinBox->isChecked()); // re-read from the registry
    EXPECT_EQ(form->ChangeCount, 0);
    EXPECT_FALSE(Blue(form->NoDrivesBox));
    EXPECT_FALSE(form->ZastosujButton->isEnabled());
}

TEST_F(Window, ReadKeepsControlsOfMissingGroupsButDropsTheirMarks) {
    Open();
    // Reading again keeps the box checked but drops its mark. After a later Apply with only
    // BoxNoFind marked, NoEntireNetwork is not written, while the policy key itself is expected to
    // exist.
    form->NoEntireNetworkBox->click();
    form->OdczytajButton->click();
    EXPECT_TRUE(form->NoEntireNetworkBox->isChecked());
    EXPECT_FALSE(Blue(form->NoEntireNetworkBox));
    EXPECT_EQ(form->ChangeCount, 0);
    form->BoxNoFind->click();
    form->ZastosujButton->click();
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, kPolicyNetwork, "NoEntireNetwork").has_value());
    EXPECT_TRUE(KeyThere(HKEY_CURRENT_USER, kPolicyNetwork));
    // Read twice: the same state, nothing pending.
    const bool before = form->NoEntireNetworkBox->isChecked();
    form->OdczytajButton->click();
    form->OdczytajButton->click();
    EXPECT_EQ(form->NoEntireNetworkBox->isChecked(), before);
    EXPECT_TRUE(form->BoxNoFind->isChecked());
    EXPECT_FALSE(form->ZastosujButton->isEnabled());
}

TEST_F(Window, FailedApplyKeepsMarksAndShowsTheError) {
    // A five-byte binary value stored under "link".
    PutAll({{HKEY_CURRENT_USER, kExplorer, "link", REG_BINARY, Bin({0, 0, 0, 0, 0})}});
    Open();
    EXPECT_FALSE(form->LinkBox->isChecked()); // a longer value does not match
    form->LinkBox->click();
    form->BoxNoRun->click();
    // Apply stops with an error box. NoRun is not written, and both marks and the count of 2
    // remain.
    form->ZastosujButton->click();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_EQ(fake().boxes[0].text, QStringLiteral("Invalid data type for 'link'."));
    EXPECT_EQ(fake().boxes[0].flags, plat::MB_OK | plat::MB_ICONSTOP);
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoRun").has_value());
    EXPECT_EQ(form->ChangeCount, 2);
    EXPECT_TRUE(Blue(form->LinkBox));
    EXPECT_TRUE(form->ZastosujButton->isEnabled());

    // Yes to the closing question runs the same failing apply: the window stays.
    fake().boxAnswers = {plat::IDYES};
    EXPECT_FALSE(form->close());
    EXPECT_EQ(fake().boxes.size(), 3u);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->ChangeCount, 2);
}

TEST_F(Window, ClosingAnswers) {
    Open();
    EXPECT_TRUE(form->close()); // nothing pending: no question
    EXPECT_TRUE(fake().boxes.empty());

    // Each Open destroys the previous window. The recorded boxes accumulate within this test, so
    // the No and Yes closes together leave two questions.
    Open();
    form->BoxNoRun->click();
    fake().boxAnswers = {plat::IDNO};
    EXPECT_TRUE(form->close());
    EXPECT_FALSE(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoRun").has_value());

    Open();
    form->BoxNoRun->click();
    fake().boxAnswers = {plat::IDYES};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(Value(HKEY_CURRENT_USER, kPolicyExplorer, "NoRun")->data, Dw(1));
    EXPECT_EQ(fake().boxes.size(), 2u);
}

TEST_F(Window, MalformedStoreAtStartIsShownAndTheWindowWorks) {
    // The store file is written before Open, so the parse error comes up while the window is being
    // built.
    WriteStoreFile(HKEY_CURRENT_USER, "not a registry file\r\n");
    Open();
    ASSERT_EQ(fake().boxes.size(), 1u);
    EXPECT_TRUE(fake().boxes[0].text.contains(QStringLiteral("REGEDIT4")));
    // Loading is false once the error has been shown, so the later click is counted as a normal
    // change.
    EXPECT_FALSE(form->Loading);
    form->BoxNoRun->click();
    EXPECT_EQ(form->ChangeCount, 1);
}

// Hovering a control shows the hint of the control itself or of the nearest ancestor that has one.
// A disabled control's own hint still applies.
TEST_F(Window, HintPanelShowsTheNearestHint) {
    Open();
    const struct {
        QWidget* over;
        QWidget* owner;
    } cases[] = {
        {form->EditMenuShowDelay, form->MenuShowDelayPanel},
        {form->MyComputerEdit, form->Podpowiedzi},
        {form->RestartSystemBox, form->RestartSystemBox}, // disabled counts too
        {form->LabelHint, form->LabelHint},
        {form->NoPwdPageBox, form->NoPwdPageBox},
        {form->Pulpit, form->Pulpit},
    };
    for (const auto& c : cases) {
        Hover(c.over);
        EXPECT_EQ(form->LabelHint->text(), TForm1::Hint(c.owner)) << c.over->objectName().toStdString();
        EXPECT_FALSE(form->LabelHint->text().isEmpty());
    }
    EXPECT_EQ(form->LabelHint->text(), QStringLiteral("Na tej zakładce można ustawić opcje dotyczące Pulpitu."));
    // LongHint keeps everything after the first '|', including any later separators.
    EXPECT_EQ(TForm1::LongHint(QStringLiteral("short|long|more")), QStringLiteral("long|more"));
}

TEST_F(Window, WebPageLabelOpensTheHomePage) {
    Open();
    const QPointF at(3, 3);
    // A full press and release is sent, because a press alone is not expected to open anything.
    // The fake seam records the verb and the address.
    QMouseEvent press(QEvent::MouseButtonPress, at, form->WebPageLabel->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, form->WebPageLabel->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->WebPageLabel, &press);
    QApplication::sendEvent(form->WebPageLabel, &release);
    ASSERT_EQ(fake().opened.size(), 1u);
    EXPECT_EQ(fake().opened[0].first, QStringLiteral("open"));
    EXPECT_EQ(fake().opened[0].second, HomePageAddress);
    EXPECT_EQ(form->WebPageLabel->text(), HomePageAddress);
}

} // namespace

namespace {
// Relative luminance and contrast ratio of two colours (sRGB).
double luminance(const QColor& c) {
    // Channels at or below 0.03928 scale linearly by 1/12.92. Brighter ones use the 2.4 power
    // curve.
    auto lin = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * lin(c.redF()) + 0.7152 * lin(c.greenF()) + 0.0722 * lin(c.blueF());
}
// The lighter colour always goes on top. For white on black: (1 + 0.05) / (0 + 0.05) = 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
} // namespace

TEST(Contrast, RatioOfKnownColours) {
    EXPECT_NEAR(contrast(Qt::white, Qt::black), 21.0, 0.01);
    // For 0xef, 239/255 ≈ 0.9373 linearises to about 0.863. That gives 1.05 / 0.913 ≈ 1.15, which
    // is inside the 0.01 tolerance.
    EXPECT_NEAR(contrast(Qt::white, QColor(0xef, 0xef, 0xef)), 1.14, 0.01);
}

// The note on "O programie" reads against what is really behind it.
TEST_F(Window, AboutNoteHasReadableContrast) {
    Open();
    QLabel* note = form->Label17;
    // Without autoFillBackground the label paints no background of its own, so the parent's window
    // colour is what lies behind the text.
    const QWidget* behind = note->autoFillBackground() ? note : note->parentWidget();
    const QColor text = note->palette().color(QPalette::WindowText);
    const QColor ground = behind->palette().color(QPalette::Window);
    EXPECT_GE(contrast(text, ground), 4.5) << text.name().toStdString() << " on " << ground.name().toStdString();
    // What is drawn: a pixel of the ground inside the note.
    const QImage shot = note->grab().toImage();
    EXPECT_GE(contrast(text, shot.pixelColor(1, 1)), 4.5);
}
