// Prints "ready", then "startup <message>" for every startup-notification
// message sent to the root window of the X display named by DISPLAY (the
// "remove: ID=..." a program sends when it shows the window a launch asked
// for), put together from its 20-byte client messages.
#include <X11/Xlib.h>
#include <cstdio>
#include <string>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::puts("no display");
        return 1;
    }
    const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
    const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
    XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
    XSync(display, False);
    std::puts("ready");
    std::fflush(stdout);
    std::string message;
    bool open = false;
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type != ClientMessage || e.xclient.format != 8) continue;
        if (e.xclient.message_type == begin) {
            message.clear();
            open = true;
        } else if (e.xclient.message_type != more || !open) {
            continue;
        }
        for (int k = 0; k < 20 && open; ++k) {
            const char c = e.xclient.data.b[k];
            if (c == '\0') {
                std::printf("startup %s\n", message.c_str());
                std::fflush(stdout);
                open = false;
            } else {
                message += c;
            }
        }
    }
}
