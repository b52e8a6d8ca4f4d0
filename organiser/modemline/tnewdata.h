#pragma once
#include "newdatalink.h"

#include <QObject>
#include <QThread>
#include <memory>

// Watches the call's port for received characters and tells the dialing
// window by posting WM_NEWDATA; it reads the component's PortOpen and
// CommHandle and writes nothing of it. It holds only the link it shares
// with them, so neither may end before it. Frees itself when it ends.
class TNewData : public QThread {
public:
    explicit TNewData(std::shared_ptr<NewDataLink> link);
    ~TNewData() override;

    // Waits for every watch still alive and frees it (the line's end, when
    // no event loop runs again).
    static void JoinAll();

protected:
    void run() override { Execute(); }
    void Execute();

private:
    std::shared_ptr<NewDataLink> link_;
};
