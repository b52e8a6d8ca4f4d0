#pragma once
// Opening a tool window at most once (the shell's openers and windows that
// open themselves).
#include "seam.h"
#include "windowbuttons.h"

#include <QPointer>
#include <QWidget>
#include <vector>

// Every tool window an opener made, so that the program's end destroys its
// own windows and none that Qt keeps for itself.
inline std::vector<QPointer<QWidget>>& OknaNarzedziowe() {
    static std::vector<QPointer<QWidget>> okna;
    return okna;
}

// The tool windows still open, destroyed without their close handlers.
inline void ZniszczOknaNarzedziowe() {
    // Taken out first: destroying one window may close another.
    std::vector<QPointer<QWidget>> okna;
    okna.swap(OknaNarzedziowe());
    for (const QPointer<QWidget>& w : okna) delete w.data();
}

// The openers' common core: a window that exists beeps and comes to the
// front; otherwise it is made (owned by the application), prepared, stored
// in its global and shown. A window whose preparation raised is destroyed
// and never becomes the open one.
template <class W, class Prepare>
W* OpenToolWindow(W*& global, Prepare prepare) {
    if (global) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    } else {
        W* w = new W(nullptr);
        try {
            prepare(*w);
        } catch (...) {
            delete w;
            throw;
        }
        auto& okna = OknaNarzedziowe();
        std::erase_if(okna, [](const QPointer<QWidget>& o) { return o.isNull(); });
        okna.emplace_back(w);
        global = w;
        plat::AskNoMinMaxButtons(w);
        w->show();
    }
    QWidget* shown = static_cast<QWidget*>(global);
    // A window the window manager minimised comes back as it was.
    if (shown->isMinimized()) shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
    if (!shown->isVisible()) shown->show();
    shown->raise();
    shown->activateWindow();
    return global;
}
