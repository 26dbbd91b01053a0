#pragma once

#include "SerialDevice.h"

#include <QPointer>

#include <condition_variable>
#include <mutex>

// A device with a thread of its own that sees bytes come. The owner's thread may be busy (a
// save whose flush takes seconds) while the system's small buffer would overflow: the thread
// then takes the bytes, which wait here, up to kHeld, and beyond that in the system again. The
// owner's `readable` runs on its thread, one call on its way at a time, never nested.
// Either the thread delivers everything it reads (deliver), or, where the system can be read
// without waiting (readWaiting), it offers: the owner reads from the system itself, and the
// thread takes the bytes only when the owner does not come for them in time. Bytes the owner
// never took then stay with the system when the port closes, as they did before it.
class ReceivingDevice : public SerialDevice {
public:
    static constexpr qsizetype kHeld = 1 << 20;

    ReceivingDevice(QObject *owner, std::function<void()> readable);
    ~ReceivingDevice() override;

    int readInto(QByteArray &bytes, qsizetype most) override;
    void setListening(bool on) override;
    bool listening() const override;

protected:
    // Reads what the system holds without waiting: the count, 0 for none, or -1 with `error`
    // set. By default nothing: the thread delivers all.
    virtual qsizetype readWaiting(char *into, qsizetype most, int &error);

    // For the receiving thread, once the system holds bytes: tells the owner, gives it
    // `ownerMs` to come, and takes them itself if it does not. False once the device closes.
    bool offer(int ownerMs);
    // For the receiving thread. Blocks while nothing is wanted (not listening, an error kept,
    // kHeld bytes waiting); false once the device closes.
    bool waitUntilWanted();
    // Hands bytes to the owner; false once the device closes.
    bool deliver(const char *data, qsizetype size);
    // Keeps the system's error for the owner and tells it; false. Closing's aborts are no error.
    bool fail(int error);
    bool stopping() const;
    // Ends waitUntilWanted() for good; the subclass then ends its own wait and joins.
    void stopReceiving();

private:
    void announce(); // with the mutex held

    QPointer<QObject> m_context;
    std::function<void()> m_readable;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QByteArray m_received;
    int m_error = 0;
    bool m_listening = true;
    bool m_stop = false;
    bool m_announced = false; // a call to `readable` is on its way
};
