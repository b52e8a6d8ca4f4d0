#pragma once
// What the receive watch shares with the line component and the dialing
// window: the state of the call's port, and the window it reports to for
// as long as that window exists. Held by shared pointers, it outlives
// whichever of them ends first.
#include "serial.h"

#include <QObject>
#include <atomic>
#include <mutex>

class NewDataLink {
public:
    std::atomic<bool> PortOpen{false};
    std::atomic<plat::HANDLE> CommHandle{plat::INVALID_HANDLE_VALUE};

    // Posts an event of the type to the window, when there still is one.
    void Post(int type);
    void SetWindow(QObject* window);
    // The window is going: nothing more reaches it.
    void Forget(QObject* window);

private:
    std::mutex m_;
    QObject* window_ = nullptr;
};
