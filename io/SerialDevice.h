#pragma once

#include "CommPort.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <functional>
#include <memory>

class QObject;

// The system's serial device, open and configured for the port: what the port's delivery
// logic needs of it, and nothing else. The bytes that wait are read without waiting;
// `readable` runs on the owner's thread whenever bytes may be waiting, until listening stops.
class SerialDevice {
public:
    // Opens `path` exclusively at `rate`, 8N1, with the modem lines held as asked. Throws
    // EVaCommError with the system's reason; nothing is held after a failure.
    static std::unique_ptr<SerialDevice> open(const QString &path, qint32 rate,
                                              const CommPort::FlowControl &flow, QObject *owner,
                                              std::function<void()> readable);

    SerialDevice() = default;
    SerialDevice(const SerialDevice &) = delete;
    SerialDevice &operator=(const SerialDevice &) = delete;
    // Releases the device; safe from inside `readable`.
    virtual ~SerialDevice() = default;

    // Appends at most `most` of the bytes waiting. 0, or the system's error code once the
    // device is gone (an adapter pulled out); the error is kept from then on.
    virtual int readInto(QByteArray &bytes, qsizetype most) = 0;
    // 0 when every byte went before the deadline, else the system's error code.
    virtual int write(const QByteArray &bytes, const QDeadlineTimer &deadline) = 0;
    // While not listening, what comes waits in the device, and then at the sender.
    virtual void setListening(bool on) = 0;
    virtual bool listening() const = 0;
};
