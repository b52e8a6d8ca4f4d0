// Another process for the tests on a real desktop: opens one window of a
// program the way the program does, on the real display, and prints the X
// window of its client area once it is shown; the keyboard cases then print
// what the keys did (the picker's answer, Edit2's text, the focus); a case
// that opens a window over another prints that owner first. Built once per
// program.
#include "desktopseam.h"
#include "fakeseam.h"
#include "guiapplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#if defined(PEER_KESTROVA)
#include "contacts/unit_nota.h"
#include "contacts/unit_szybkie.h"
#include "modemline/formdialing.h"
#include "shell/unit_kalend.h"
#include "shell/opentoolwindow.h"
#include "shell/unit_main.h"
#elif defined(PEER_VARDEL2)
#include "unit1.h"
#include "unit2.h"
#elif defined(PEER_QVN)
#include "aboutp.h"
#include "qvn.h"
#endif

namespace {

void say(const QString& line) {
    std::printf("%s\n", line.toLocal8Bit().constData());
    std::fflush(stdout);
}

// Prints the window with the caption once it is visible.
void report(const QString& caption) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, caption] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == caption) {
                std::printf("0x%llx\n", static_cast<unsigned long long>(w->winId()));
                std::fflush(stdout);
                poll->stop();
                return;
            }
    });
    poll->start(20);
}

// Once the window is the active one: prints "owner <X window>", then does
// what opens a window over it, as a click in it would.
[[maybe_unused]] void whenActive(QWidget* w, const std::function<void()>& then) {
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, w, then] {
        if (QApplication::activeWindow() != w) return;
        poll->stop();
        say(QStringLiteral("owner 0x%1").arg(w->winId(), 0, 16));
        then();
    });
    poll->start(20);
}

} // namespace

// peer <window> <program folder>
int main(int argc, char** argv) {
    if (argc < 3) return 2;
    QApplication app(argc, argv);
    plat::InitQtApplication(app);
    testing_support::FakeSeam& seam = testing_support::fake();
    seam.programFolder = QString::fromLocal8Bit(argv[2]);
    seam.programFile = seam.programFolder + QStringLiteral("Kestrova");
    plat::setSeam(&seam);
    const char* which = argv[1];
    auto is = [which](const char* name) { return std::strcmp(which, name) == 0; };
    std::function<void()> open;
    QString caption;

#if defined(PEER_KESTROVA)
    TForm_Main main;
    if (is("contacts")) {
        caption = QStringLiteral("Kestrova - Kontakty");
        open = [&] { main.KontaktyClick(); };
    } else if (is("quickdial")) {
        caption = QStringLiteral("Kestrova - Szybkie wybieranie");
        // As the contacts window's button opens it when there is a modem.
        open = [] { OpenToolWindow(Form_Szybkie, [](TForm_Szybkie&) {}); };
    } else if (is("biorhythm")) {
        caption = QStringLiteral("Kestrova - Biorytmy");
        open = [&] { main.BiorytmyClick(); };
    } else if (is("calculations")) {
        caption = QStringLiteral("Kestrova - Kalkulacje");
        open = [&] { main.KalkulacjeClick(); };
    } else if (is("about")) {
        caption = QStringLiteral("Kestrova - Informacje o programie");
        open = [&] { main.InformacjeClick(); };
    } else if (is("appointments")) {
        caption = QStringLiteral("Kestrova - Terminy");
        open = [&] { main.TerminyClick(); };
    } else if (is("dialing")) {
        caption = QStringLiteral("Wybieranie...");
        open = [&] { (new TformDialing(&main))->show(); };
    } else if (is("datepicker")) {
        caption = QStringLiteral("Kalendarz");
        open = [] {
            QString date = QStringLiteral("24.03.2024");
            KalendarzWybierz(0, date);
        };
    } else if (is("datepicker-contacts")) {
        // From the birthday button of the contacts window.
        caption = QStringLiteral("Kalendarz");
        open = [&] {
            main.KontaktyClick();
            whenActive(Form_Notatniczek, [] { Form_Notatniczek->SB_UrodzinyClick(Form_Notatniczek->SB_Urodziny); });
        };
    } else if (is("datepicker-answer")) {
        // As a caller hands 15.12.1974 over; prints what it gets back.
        caption = QStringLiteral("Kalendarz");
        open = [] {
            QString date = QStringLiteral("15.12.1974");
            const bool accepted = KalendarzWybierz(0, date);
            // The test ends the peer once it has read this.
            say(QStringLiteral("answer %1 %2").arg(accepted ? 1 : 0).arg(date));
        };
    }
#elif defined(PEER_VARDEL2)
    TForm1 form;
    TForm2 picker;
    if (is("main")) {
        caption = QStringLiteral("Vardelmonter Windows 98");
        open = [&] { form.show(); };
    } else if (is("focus")) {
        // Every focus change: the control, and the page it is on ("-" when
        // on none).
        caption = QStringLiteral("Vardelmonter Windows 98");
        open = [&] {
            QObject::connect(qApp, &QApplication::focusChanged, [&](QWidget*, QWidget* now) {
                if (!now) return;
                QString page = QStringLiteral("-");
                for (QWidget* w = now->parentWidget(); w; w = w->parentWidget())
                    if (form.PageControl1->indexOf(w) >= 0) page = w->objectName();
                const QString name = now->objectName().isEmpty() ? QString::fromLatin1(now->metaObject()->className())
                                                                 : now->objectName();
                say(QStringLiteral("focus %1 %2").arg(name, page));
            });
            form.show();
        };
    } else if (is("iconpicker")) {
        caption = QStringLiteral("Zmień ikonę");
        open = [&] {
            form.show();
            picker.show();
        };
    } else if (is("iconpicker-button")) {
        // "Zmień" on the icon page with the first icon selected.
        caption = QStringLiteral("Zmień ikonę");
        open = [&] {
            form.show();
            whenActive(&form, [&] {
                form.IconsListBox->setCurrentRow(0);
                form.DisplayDialogButtonClick(form.DisplayDialogButton);
            });
        };
    } else if (is("iconpicker-changed")) {
        // The same with the first icon set back to its default first, so
        // closing asks, in a real box answered from the keyboard.
        caption = QStringLiteral("Zmień ikonę");
        open = [&] {
            seam.onBox = [&](const testing_support::BoxCall& b) {
                seam.boxAnswers.push_front(plat::desktopSeam().MessageBox(&form, b.text, b.caption, b.flags));
            };
            form.show();
            whenActive(&form, [&] {
                form.IconsListBox->setCurrentRow(0);
                form.DefaultButtonClick(form.DefaultButton);
                form.DisplayDialogButtonClick(form.DisplayDialogButton);
            });
        };
    }
#elif defined(PEER_QVN)
    TForm1 form;
    TAboutBox about;
    AboutBox = &about;
    if (is("main")) {
        caption = QStringLiteral("Quorvane ALPHA 0.01");
        open = [&] { form.show(); };
    } else if (is("results")) {
        // START by value over 40 bytes lists all 40 addresses; the
        // list has the focus, and every text of Edit2 is printed.
        caption = QStringLiteral("Quorvane ALPHA 0.01");
        open = [&] {
            const QString save = seam.programFolder + QStringLiteral("game.sav");
            QFile f(save);
            if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(40, '\x01')) != 40) std::exit(3);
            f.close();
            QDir::setCurrent(seam.programFolder);
            form.SaveFileName = save;
            form.show();
            form.RadioGroup1->Item(1)->click();
            form.Button3Click();
            QObject::connect(form.Edit2, &QLineEdit::textChanged, [](const QString& t) { say("Edit2 " + t); });
            form.ListBox2->setFocus();
            say(QStringLiteral("listed %1").arg(form.ListBox2->count()));
        };
    } else if (is("about")) {
        caption = QStringLiteral("About");
        open = [&] {
            form.show();
            form.Button20Click();
        };
    } else if (is("about-button")) {
        // Its button clicked in the shown window, as the program has it.
        caption = QStringLiteral("About");
        open = [&] {
            form.show();
            whenActive(&form, [&] { form.Button20Click(); });
        };
    }
#endif
    if (!open) return 2;
    report(caption);
    QTimer::singleShot(0, [&] { open(); });
    return app.exec();
}
