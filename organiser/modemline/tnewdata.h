#pragma once
// Kept in tapiline_port.cpp beside the port and the watches it shares with
// the line.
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

protected:
    void run() override { Execute(); }
    void Execute();

private:
    std::shared_ptr<NewDataLink> link_;
};
