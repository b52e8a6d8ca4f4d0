#include "windowbuttons.h"

#include <QGuiApplication>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace plat {

void AskNoMinMaxButtons(QWidget* window) {
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const char name[] = "_MOTIF_WM_HINTS";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) return;
    // flags, functions, decorations, input mode, status.
    enum : std::uint32_t { HintsFunctions = 1, HintsDecorations = 2, FuncMove = 4, DecorBorder = 2, DecorTitle = 8 };
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, FuncMove, DecorBorder | DecorTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom->atom, atom->atom,
                        32, 5, hints);
    xcb_flush(c);
    std::free(atom);
#else
    (void)window;
#endif
}

} // namespace plat
