/*
 * Turns a window's flags into the log's list of buttons and asks for a window without minimise and
 * maximise buttons. NoMinMaxFlags changes the flags only on Wayland. AskNoMinMaxButtons applies
 * those flags, logs the result and, on xcb, also writes the Motif hints property on the native
 * window.
 */
#include "windowbuttons.h"

#include "logging.h"

#include <QGuiApplication>
#include <QStringList>
#include <QWidget>
#include <qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace plat {

QString WindowButtonsText(Qt::WindowFlags flags) {
    QStringList buttons;
    if (flags & Qt::WindowCloseButtonHint) buttons << QStringLiteral("close");
    if (flags & Qt::WindowMinimizeButtonHint) buttons << QStringLiteral("minimise");
    if (flags & Qt::WindowMaximizeButtonHint) buttons << QStringLiteral("maximise");
    return buttons.isEmpty() ? QStringLiteral("none") : buttons.join(QLatin1Char(','));
}

Qt::WindowFlags NoMinMaxFlags(Qt::WindowFlags flags, const QString& platform) {
    // X11 takes the request from the Motif hints below; Qt's flags there
    // stay as the form gave them.
    if (!platform.startsWith(QLatin1String("wayland"))) return flags;
    // CustomizeWindowHint makes Qt use the hints listed here in place of its default set.
    return (flags & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint)) | Qt::CustomizeWindowHint |
           Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
}

void AskNoMinMaxButtons(QWidget* window) {
    const Qt::WindowFlags wanted = NoMinMaxFlags(window->windowFlags(), QGuiApplication::platformName());
    // Flags are set only when they differ, because setting them rebuilds the native window.
    if (wanted != window->windowFlags()) window->setWindowFlags(wanted);
    qCDebug(lcGui).noquote() << "window buttons asked:" << window->windowTitle() << "on"
                             << QGuiApplication::platformName() << "buttons:" << WindowButtonsText(wanted);
#if QT_CONFIG(xcb)
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* c = x11->connection();
    const char name[] = "_MOTIF_WM_HINTS";
    // With only_if_exists 0 the server creates the atom if it lacks it; a failed request gives a
    // null reply and nothing is written.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) return;
    // flags, functions, decorations, input mode, status.
    enum : std::uint32_t { HintsFunctions = 1, HintsDecorations = 2, FuncMove = 4, DecorBorder = 2, DecorTitle = 8 };
    const std::uint32_t hints[5] = {HintsFunctions | HintsDecorations, FuncMove, DecorBorder | DecorTitle, 0, 0};
    // winId() makes the native window if there is none yet. The property's type is the atom
    // itself, with 5 items of 32 bits.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()), atom->atom, atom->atom,
                        32, 5, hints);
    // Flushed so the request leaves at once; the reply was allocated by xcb and is freed with
    // std::free.
    xcb_flush(c);
    std::free(atom);
#else
    (void)window;
#endif
}

} // namespace plat
