// The contacts window's keyboard: one handler for the window and the
// controls that take part, seeing each key before the control does.
#include "unit_nota.h"

#include "application.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {

constexpr int VK_RETURN = 13;
constexpr int VK_ESCAPE = 27;
constexpr int VK_UP = 38;
constexpr int VK_DOWN = 40;
constexpr int VK_F1 = 112;

// The virtual-key code of a Qt key; -1 for keys the window never handles.
int kodKlawisza(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) return VK_RETURN;
    if (key == Qt::Key_Escape) return VK_ESCAPE;
    if (key == Qt::Key_Up) return VK_UP;
    if (key == Qt::Key_Down) return VK_DOWN;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return VK_F1 + (key - Qt::Key_F1);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key; // the same codes
    return -1;
}

// The held modifiers as the handler compares them: exactly these four;
// the keypad flag is not a modifier.
Qt::KeyboardModifiers modyfikatory(Qt::KeyboardModifiers m) {
    return m & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

// Ctrl or Alt with a command letter, and the ending combination: the
// controls' own shortcuts (page mnemonics) must not take them first.
bool komendaLiterowa(int vk, Qt::KeyboardModifiers shift) {
    const bool litera = vk == 'F' || vk == 'M' || vk == 'N' || vk == 'P' || vk == 'S';
    if (litera && (shift == Qt::ControlModifier || shift == Qt::AltModifier)) return true;
    return vk == 'Q' && shift == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
}

} // namespace

void TForm_Notatniczek::polaczKlawisze() {
    installEventFilter(this);
    const std::initializer_list<QWidget*> kontrolki = {
        Button_Zamknij,  ComboBox_Nazwa, Edit_TelDom,     Edit_TelSlu,      Edit_TelKom,   Edit_Faks,
        Edit_Email,      Edit_TelWew,    Edit_Urodziny,   Edit_Imieniny,    Edit_Pseudo,   Edit_DomUlica,
        Edit_DomMiasto,  Edit_DomKod,    Edit_DomURL,     Edit_Slub,        Edit_Rocznica, Edit_Firma,
        Edit_Tytul,      Edit_Dep,       Edit_PracaUlica, Edit_PracaMiasto, Edit_PracaKod, Edit_PracaURL,
        Button_Biorytmy, Memo_Notatki};
    for (QWidget* k : kontrolki) k->installEventFilter(this);
    // The open name list takes the keys while it is shown; they belong to
    // the name box.
    ComboBox_Nazwa->view()->installEventFilter(this);
}

bool TForm_Notatniczek::klawiszFiltr(QObject* watched, QEvent* e) {
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return false;
    QObject* sender = watched;
    if (watched == ComboBox_Nazwa->view()) sender = ComboBox_Nazwa;
    if (watched == this) {
        // A key left over by a child reaches the window too; the window's own
        // handler sees only keys that came to the window itself.
        QWidget* fokus = focusWidget();
        if (fokus && fokus != this) return false;
    }
    auto* k = static_cast<QKeyEvent*>(e);
    int key = kodKlawisza(k->key());
    if (key < 0) return false;
    const Qt::KeyboardModifiers shift = modyfikatory(k->modifiers());
    if (e->type() == QEvent::ShortcutOverride) {
        if (watched == ComboBox_Nazwa->view() && shift == Qt::NoModifier && (key == VK_RETURN || key == VK_ESCAPE) &&
            ComboBox_Nazwa->DroppedDown()) {
            // The open list acts on Enter and Esc already here, before the key
            // itself comes; the handler goes first, and the key that follows
            // is not handled twice.
            pominKlawisz_ = key;
            plat::Guarded([&] { FormKeyDown(sender, key, shift); });
            if (key == 0) {
                // The focus moves on; the list closes as it loses it.
                ComboBox_Nazwa->hidePopup();
                e->accept();
                return true;
            }
            return false;
        }
        if (komendaLiterowa(key, shift)) e->accept();
        return false;
    }
    if (pominKlawisz_ >= 0) {
        const int pomin = pominKlawisz_;
        pominKlawisz_ = -1;
        if (pomin == key && shift == Qt::NoModifier) return pomin == VK_RETURN;
    }
    plat::Guarded([&] { FormKeyDown(sender, key, shift); });
    return key == 0;
}

void TForm_Notatniczek::FormKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift) {
    // A held mouse button is part of the set as well.
    const bool bezMyszy = QGuiApplication::mouseButtons() == Qt::NoButton;
    if (!bezMyszy) return;

    if (Shift == Qt::NoModifier) {
        switch (Key) {
        case VK_RETURN: {
            if (Sender == Memo_Notatki) return; // the memo takes the line break
            const int k = ComboBox_Nazwa->ItemIndex();
            if (k < 0) {
                focusNextPrevChild(true);
                Key = 0;
            } else if (k < SH_Data.Count()) {
                Biezacy = k;
                Dane_Czytaj(Biezacy);
            }
            return;
        }
        case VK_ESCAPE:
            if (ComboBox_Nazwa->DroppedDown()) {
                if (Biezacy >= 0 && Biezacy < SH_Data.Count()) Dane_Czytaj(Biezacy);
            } else {
                close();
            }
            return;
        case VK_UP:
        case VK_DOWN:
            if (!ComboBox_Nazwa->DroppedDown()) ComboBox_Nazwa->SetItemIndex(Biezacy);
            return;
        case VK_F1 + 0: SB_TelDomClick(); return;
        case VK_F1 + 1: SB_TelSluClick(); return;
        case VK_F1 + 2: SB_TelKomClick(); return;
        case VK_F1 + 4: BitBtn1Click(); return;
        case VK_F1 + 5: BitBtn2Click(); return;
        case VK_F1 + 6: BitBtn3Click(); return;
        case VK_F1 + 7: BitBtn4Click(); return;
        case VK_F1 + 8: PageControl1->setCurrentWidget(TabSheet1); return;
        case VK_F1 + 9: PageControl1->setCurrentWidget(TabSheet2); return;
        case VK_F1 + 10: PageControl1->setCurrentWidget(TabSheet3); return;
        case VK_F1 + 11: PageControl1->setCurrentWidget(TabSheet4); return;
        default: return;
        }
    }
    if (Shift == Qt::ControlModifier || Shift == Qt::AltModifier) {
        switch (Key) {
        case 'F': Button_SzukajClick(); return;
        case 'M': SB_EmailClick(); return;
        case 'N': Button_DodajClick(); return;
        case 'P': druk1Click(); return;
        case 'S': Button_ZapiszClick(); return;
        default: return;
        }
    }
    if (Shift == (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier) && Key == 'Q')
        plat::Application::Terminate();
}
