#include "CommPort.h"

#include "EVaCommError.h"
#include "ExceptionGuard.h"
#include "PortName.h"
#include "SerialDevice.h"
#include "SystemError.h"

#include <QThread>

#include <cerrno>
#include <climits>
#include <utility>

namespace {

constexpr qsizetype kMaxChunk = 1 << 16;

} // namespace

CommPort::CommPort(QObject *owner) : QObject(owner)
{
}

CommPort::~CommPort()
{
    closeDevice();
}

void CommPort::Open()
{
    if (Active())
        return;
    m_device = SerialDevice::open(devicePath(m_deviceName), m_userBaudrate, m_flowControl, this,
                                  [this] { guarded([this] { onReadable(); }); });
    ++m_session;
    dropPending();
    m_readError = 0;
    m_readErrorReported = false;
    m_arrivedMeanwhile = false;
    m_deliveryQueued = false;
}

void CommPort::Close()
{
    if (!Active())
        return;
    closeDevice();
    if (m_closeSettleMs > 0)
        QThread::msleep(static_cast<unsigned long>(m_closeSettleMs));
}

void CommPort::closeDevice() noexcept
{
    m_device.reset();
    dropPending();
    m_readError = 0;
    m_readErrorReported = false;
    m_arrivedMeanwhile = false;
}

void CommPort::dropPending()
{
    m_pending.clear();
    m_leftOver = false;
}

// At most a chunk at a time, as from a real port's receive queue: after a long handler the
// bytes that piled up are handed over in chunks, one delivery each, with the event loop
// running between them, instead of in one piece that takes as long again to handle.
QByteArray CommPort::ReadText()
{
    drainInto(m_pending);
    const QByteArray bytes = m_pending.take(kMaxChunk);
    m_leftOver = pendingSize() > 0;
    if (m_device && !m_readError && !m_device->listening() && pendingSize() < m_backlogLimit)
        m_device->setListening(true);
    return bytes;
}

void CommPort::WriteText(const QByteArray &bytes)
{
    if (!Active())
        throw EVaCommError(QStringLiteral("Write error: the port is closed"));
    if (const int error = m_device->write(bytes, QDeadlineTimer(1000)))
        throw systemError(QStringLiteral("Write error"), error);
}

void CommPort::drainInto(ByteQueue &queue)
{
    if (!Active() || m_readError)
        return;
    // A line that delivers faster than it is read would keep this going for ever; what is
    // left waits for the next notification.
    QByteArray bytes;
    m_readError = m_device->readInto(bytes, kMaxChunk);
    queue.append(std::move(bytes));
}

// Bytes are taken off the device whenever it has some, even while a handler runs (and
// perhaps a dialog inside it): a real port's queue is a few kilobytes and overflows within a
// second. Only their delivery waits for the running handler to return; then what came
// meanwhile is delivered as one chunk, in order, from a queued call once the handler is done.
void CommPort::onReadable()
{
    if (!m_device)
        return;
    drainInto(m_pending);
    // A device that is gone reads as ready for ever: stop listening, report it once. A
    // backlog at its limit waits in the device until the handler takes some.
    if (m_readError || pendingSize() >= m_backlogLimit)
        m_device->setListening(false);
    if (m_inNotification) {
        m_arrivedMeanwhile = true;
        return;
    }
    deliver();
}

void CommPort::queueDelivery()
{
    if (std::exchange(m_deliveryQueued, true))
        return;
    const quint64 session = m_session;
    QMetaObject::invokeMethod(
        this,
        [this, session] {
            m_deliveryQueued = false;
            if (session == m_session)
                guarded([this] { deliver(); });
        },
        Qt::QueuedConnection);
}

void CommPort::deliver()
{
    if (!Active() || m_inNotification)
        return;
    const quint64 session = m_session;
    if (pendingSize() > 0) {
        m_arrivedMeanwhile = false;
        m_leftOver = false;
        m_inNotification = true;
        struct Leave {
            bool &flag;
            ~Leave() { flag = false; }
        } leave{m_inNotification};
        emit RxChar(this, static_cast<int>(std::min<qsizetype>(pendingSize(), INT_MAX)));
    }
    // Closed, or closed and opened again, by the handler: the new session starts afresh.
    if (!Active() || session != m_session)
        return;
    const bool leftOver = std::exchange(m_leftOver, false);
    if ((std::exchange(m_arrivedMeanwhile, false) || leftOver) && pendingSize() > 0) {
        queueDelivery();
        return;
    }
    if (m_readError && !std::exchange(m_readErrorReported, true))
        throw systemError(QStringLiteral("Read error"), m_readError);
}
