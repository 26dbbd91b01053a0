#pragma once

#include "ByteQueue.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class SerialDevice;

// The serial port the scale is attached to. Receive notifications arrive on the thread that
// owns the port, only while bytes are waiting, and never overlap or nest: the next one is
// signalled only after the current handler has returned, even if that handler runs a
// nested event loop. Meanwhile the bytes are still taken off the device, so the device's
// queue never overflows. Failures are thrown as EVaCommError; the port never shows anything.
class CommPort : public QObject {
    Q_OBJECT
public:
    enum class DtrControl { Disabled, Enabled };
    enum class RtsControl { Disabled, Enabled };

    // The DSR handshake, DSR sensitivity and sending on after XOFF have no counterpart on
    // Linux and the output handshake must stay off there (see Open); they are kept so that
    // the owner states its whole configuration and another back end can honour it.
    struct FlowControl {
        bool outCtsFlow = false;
        bool outDsrFlow = false;
        DtrControl controlDtr = DtrControl::Enabled;
        RtsControl controlRts = RtsControl::Enabled;
        bool xonXoffOut = false;
        bool xonXoffIn = false;
        bool dsrSensitivity = false;
        bool txContinueOnXoff = false;
    };

    // The rate used when the one asked for is not a number.
    static constexpr qint32 DefaultBaudrate = 9600;

    explicit CommPort(QObject *owner);
    ~CommPort() override;

    void setDeviceName(const QString &name) { m_deviceName = name; }
    void setUserBaudrate(qint32 rate) { m_userBaudrate = rate; }
    qint32 userBaudrate() const { return m_userBaudrate; }
    // The most that is taken off the device while a handler runs; past it the bytes wait in
    // the device and then at the sender, and nothing is dropped.
    void setBacklogLimit(qsizetype bytes) { m_backlogLimit = bytes; }
    // What was taken off the device and waits for the handler.
    qsizetype backlog() const { return pendingSize(); }
    FlowControl &flowControl() { return m_flowControl; }

    void Open();
    // Releases the device, then keeps the caller for the settle time so that a device which
    // is opened again at once sees a settled line. Safe from inside a notification.
    void Close();
    // 300 ms unless set: what USB adapters need between a close and the next open.
    void setCloseSettleMs(int ms) { m_closeSettleMs = ms; }
    bool Active() const { return m_device != nullptr; }
    // The bytes waiting at the moment of the call, up to 64 KiB; never waits for more. What
    // is left over is delivered in another notification once the handler returns.
    QByteArray ReadText();
    // Sends bytes to the scale (a request for a reading); waits at most a second for the
    // line to take them. The window never sends; only the check does, when asked to, on a
    // port it opened.
    void WriteText(const QByteArray &bytes);

signals:
    // Count: the bytes waiting when the notification was made.
    void RxChar(QObject *sender, int count);

private:
    void onReadable();
    void deliver();
    void queueDelivery();
    void drainInto(ByteQueue &bytes);
    void closeDevice() noexcept;

    QString m_deviceName;
    qint32 m_userBaudrate = DefaultBaudrate;
    int m_closeSettleMs = 300;
    FlowControl m_flowControl;

    std::unique_ptr<SerialDevice> m_device;
    quint64 m_session = 0;
    qsizetype pendingSize() const { return m_pending.size(); }
    void dropPending();

    // 64 MiB: an hour and a half of a line at 115200 baud, thirteen at 9600. Only a
    // pseudo-terminal can bring it faster than a handler takes it.
    qsizetype m_backlogLimit = 64 * 1024 * 1024;
    ByteQueue m_pending;     // taken off the device, not yet read by the handler
    bool m_leftOver = false; // the handler's read left bytes for another delivery
    int m_readError = 0;     // the system's code of a failed read; the device is gone until closed
    bool m_readErrorReported = false;
    bool m_inNotification = false;
    bool m_arrivedMeanwhile = false; // bytes came while a handler ran
    bool m_deliveryQueued = false;
};
