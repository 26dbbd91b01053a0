#include "ReceivingDevice.h"

#include <QMetaObject>
#include <QObject>

#include <algorithm>
#include <chrono>

ReceivingDevice::ReceivingDevice(QObject *owner, std::function<void()> readable)
    : m_context(new QObject(owner)), m_readable(std::move(readable))
{
}

ReceivingDevice::~ReceivingDevice()
{
    // Queued calls to it are dropped with it, also from inside one of them.
    if (m_context)
        m_context->deleteLater();
}

int ReceivingDevice::readInto(QByteArray &bytes, qsizetype most)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    qsizetype count = std::min(most, m_received.size());
    bytes.append(m_received.constData(), count);
    m_received.remove(0, count);
    // What the thread took comes first; after it, what the system still holds. Under the lock,
    // so that the thread takes none of it in between.
    if (m_received.isEmpty() && !m_error) {
        char buffer[4096];
        while (count < most) {
            const qsizetype n =
                readWaiting(buffer, std::min<qsizetype>(sizeof buffer, most - count), m_error);
            if (n <= 0)
                break;
            bytes.append(buffer, n);
            count += n;
        }
    }
    m_announced = false; // what comes next is announced again
    // What the owner left here has no event of the system's to announce it.
    if (!m_received.isEmpty())
        announce();
    m_wake.notify_all(); // the owner came; room again below kHeld
    return count == 0 ? m_error : 0;
}

qsizetype ReceivingDevice::readWaiting(char *, qsizetype, int &)
{
    return 0;
}

bool ReceivingDevice::offer(int ownerMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_stop)
        return false;
    announce();
    const bool came = m_wake.wait_for(lock, std::chrono::milliseconds(ownerMs),
                                      [this] { return m_stop || !m_announced; });
    if (m_stop)
        return false;
    if (came)
        return true;
    // The owner's thread is busy: the system's buffer is small, this one is not.
    char buffer[4096];
    while (!m_error && m_received.size() < kHeld) {
        const qsizetype n = readWaiting(buffer, sizeof buffer, m_error);
        if (n <= 0)
            break;
        m_received.append(buffer, n);
    }
    return true;
}

void ReceivingDevice::setListening(bool on)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_listening = on;
    }
    m_wake.notify_all();
}

bool ReceivingDevice::listening() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listening;
}

bool ReceivingDevice::waitUntilWanted()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(
        lock, [this] { return m_stop || (m_listening && !m_error && m_received.size() < kHeld); });
    return !m_stop;
}

bool ReceivingDevice::deliver(const char *data, qsizetype size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop)
        return false;
    m_received.append(data, size);
    announce();
    return true;
}

bool ReceivingDevice::fail(int error)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_stop)
        return false;
    m_error = error;
    announce();
    return false;
}

bool ReceivingDevice::stopping() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

void ReceivingDevice::stopReceiving()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
}

void ReceivingDevice::announce()
{
    if (m_announced)
        return;
    m_announced = true;
    QMetaObject::invokeMethod(
        m_context, [readable = m_readable] { readable(); }, Qt::QueuedConnection);
}
