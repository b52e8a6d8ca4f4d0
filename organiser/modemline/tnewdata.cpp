#include "tnewdata.h"

#include "tapiline.h"

#include <QEvent>
#include <set>

using namespace plat;

namespace {

// Watches that have not yet been deleted; touched on the UI thread only.
std::set<TNewData*>& liveWatches() {
    static std::set<TNewData*> s;
    return s;
}

} // namespace

void TNewData::JoinAll() {
    // Each ends within a second or two once the port is let go; what is
    // left of them is freed here, as no event loop may run again.
    const std::set<TNewData*> watches = liveWatches();
    for (TNewData* t : watches) {
        t->wait();
        delete t;
    }
}

TNewData::TNewData(std::shared_ptr<NewDataLink> link) : link_(std::move(link)) {
    liveWatches().insert(this);
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TNewData::~TNewData() {
    wait();
    liveWatches().erase(this);
}

void TNewData::Execute() {
    NewDataLink* link = link_.get();
    const HANDLE ev = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    OVERLAPPED ov{};
    ov.hEvent = ev;
    DWORD mask = 0;
    auto post = [link] { link->Post(QEvent::User + WM_NEWDATA); };
    auto running = [link] { return link->PortOpen && link->CommHandle != INVALID_HANDLE_VALUE; };
    while (running()) {
        const HANDLE h = link->CommHandle;
        if (WaitCommEvent(h, &mask, &ov)) {
            post();
            continue;
        }
        if (GetLastError() != ERROR_IO_PENDING) break;
        bool completed = false;
        bool failed = false;
        while (running()) {
            if (WaitForSingleObject(ev, 1000) != WAIT_OBJECT_0) continue;
            DWORD n = 0;
            if (GetOverlappedResult(h, &ov, &n, FALSE)) {
                post();
                completed = true;
            } else if (GetLastError() != ERROR_IO_INCOMPLETE) {
                failed = true;
            }
            break;
        }
        if (!completed) {
            // A wait left running would later write into this thread's
            // stack: end it (on a closed handle it has ended already).
            SetCommMask(h, EV_RXCHAR);
            WaitForSingleObject(ev, 1000);
        }
        if (failed) break;
    }
    CloseHandle(ev);
    TNewData* self = this;
    NewDataThread.compare_exchange_strong(self, nullptr);
}
