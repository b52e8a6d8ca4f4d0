#include "newdatalink.h"

#include <QCoreApplication>
#include <QEvent>

void NewDataLink::Post(int type) {
    // Under the lock: a window being destroyed waits in Forget until the
    // event is queued, and its destruction then discards the event.
    std::lock_guard<std::mutex> l(m_);
    if (window_) QCoreApplication::postEvent(window_, new QEvent(QEvent::Type(type)));
}

void NewDataLink::SetWindow(QObject* window) {
    std::lock_guard<std::mutex> l(m_);
    window_ = window;
}

void NewDataLink::Forget(QObject* window) {
    std::lock_guard<std::mutex> l(m_);
    if (window_ == window) window_ = nullptr;
}
