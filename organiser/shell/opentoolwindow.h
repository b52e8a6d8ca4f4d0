#pragma once
// Opening a tool window at most once (the shell's openers and windows that
// open themselves).
#include "seam.h"

#include <QWidget>

// The openers' common core: a window that exists beeps and comes to the
// front; otherwise it is made (owned by the application), stored in its
// global, prepared and shown.
template <class W, class Prepare>
W* OpenToolWindow(W*& global, Prepare prepare) {
    if (global) {
        plat::MessageBeep(plat::MB_ICONEXCLAMATION);
    } else {
        W* w = new W(nullptr);
        global = w;
        prepare(*w);
        w->show();
    }
    QWidget* shown = static_cast<QWidget*>(global);
    shown->raise();
    shown->activateWindow();
    return global;
}
