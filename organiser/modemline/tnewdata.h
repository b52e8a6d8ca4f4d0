#pragma once
// Kept in tapiline_port.cpp beside the port and the watches it shares with
// the line.
#include <QObject>
#include <QThread>

// Watches the call's port for received characters and tells the dialing
// window by posting WM_NEWDATA; it reads the component's PortOpen and
// CommHandle and writes nothing of it. Frees itself when it ends.
class TNewData : public QThread {
public:
    explicit TNewData(QObject* window);
    ~TNewData() override;

protected:
    void run() override { Execute(); }
    void Execute();

private:
    QObject* window_;
};
