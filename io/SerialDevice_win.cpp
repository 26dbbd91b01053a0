#include "SerialDevice.h"

#include "SystemError.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <mutex>
#include <thread>

#include <windows.h>

namespace {

EVaCommError cannotOpen(const QString &path, DWORD error)
{
    return cannotOpenDevice(path, int(error), error == ERROR_FILE_NOT_FOUND);
}

EVaCommError refused(const char *what)
{
    const DWORD error = GetLastError();
    return systemError(QString::fromLatin1(what), int(error));
}

// 8N1, binary, the handshake and modem lines the owner asks for; the rest off.
void configureLine(HANDLE handle, qint32 rate, const CommPort::FlowControl &flow)
{
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb))
        throw refused("Error writing dcb");
    dcb.BaudRate = static_cast<DWORD>(rate);
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = flow.outCtsFlow;
    dcb.fOutxDsrFlow = flow.outDsrFlow;
    dcb.fDtrControl =
        flow.controlDtr == CommPort::DtrControl::Enabled ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fDsrSensitivity = flow.dsrSensitivity;
    dcb.fTXContinueOnXoff = flow.txContinueOnXoff;
    dcb.fOutX = flow.xonXoffOut;
    dcb.fInX = flow.xonXoffIn;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl =
        flow.controlRts == CommPort::RtsControl::Enabled ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fAbortOnError = FALSE;
    dcb.XonLim = 1024;
    dcb.XoffLim = 1024;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = 0;
    dcb.EofChar = 0;
    dcb.EvtChar = 0;
    if (!SetCommState(handle, &dcb))
        throw refused("Error writing dcb");
    if (!SetupComm(handle, 4096, 2048))
        throw refused("Error initializing buffers");
}

// A read returns as soon as a byte is there, or after a while with nothing, so that the
// reader can be told to stop; a write waits for the line.
void setReadTimeouts(HANDLE handle, DWORD waitMs)
{
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = waitMs;
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!SetCommTimeouts(handle, &timeouts))
        throw refused("Error setting timeouts");
}

// A device read by a thread of its own with ReadFile and timeouts: an overlapped wait for
// received characters fails on ports Wine maps to pseudo-terminals, and a timed read works
// on every driver. What the thread takes waits here until the owner's thread reads it.
class CommDevice : public SerialDevice {
public:
    CommDevice(HANDLE handle, QObject *owner, std::function<void()> readable)
        : m_handle(handle), m_context(new QObject(owner)), m_readable(std::move(readable))
    {
        m_reader = std::thread([this] { readLoop(); });
    }
    ~CommDevice() override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        CancelIoEx(m_handle, nullptr);
        m_reader.join();
        CloseHandle(m_handle);
        // Queued calls to it are dropped with it, also from inside one of them.
        if (m_context)
            m_context->deleteLater();
    }

    int readInto(QByteArray &bytes, qsizetype most) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const qsizetype count = std::min(most, m_received.size());
        bytes.append(m_received.constData(), count);
        m_received.remove(0, count);
        m_announced = false; // what comes next is announced again
        return count == 0 ? int(m_error) : 0;
    }
    int write(const QByteArray &bytes, const QDeadlineTimer &) override
    {
        DWORD written = 0;
        if (!WriteFile(m_handle, bytes.constData(), DWORD(bytes.size()), &written, nullptr))
            return int(GetLastError());
        return written == DWORD(bytes.size()) ? 0 : int(ERROR_WRITE_FAULT);
    }
    void setListening(bool on) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_listening = on;
        }
        m_wake.notify_all();
    }
    bool listening() const override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_listening;
    }

private:
    void readLoop()
    {
        char buffer[4096];
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || (m_listening && !m_error); });
                if (m_stop)
                    return;
            }
            DWORD n = 0;
            const BOOL ok = ReadFile(m_handle, buffer, sizeof buffer, &n, nullptr);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            if (!ok)
                m_error = GetLastError();
            else if (n > 0)
                m_received.append(buffer, qsizetype(n));
            if ((n > 0 || m_error) && !m_announced) {
                m_announced = true;
                QMetaObject::invokeMethod(
                    m_context, [readable = m_readable] { readable(); }, Qt::QueuedConnection);
            }
        }
    }

    HANDLE m_handle;
    QPointer<QObject> m_context;
    std::function<void()> m_readable;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    QByteArray m_received;
    DWORD m_error = 0;
    bool m_listening = true;
    bool m_stop = false;
    bool m_announced = false; // a call to `readable` is on its way
};

} // namespace

std::unique_ptr<SerialDevice> SerialDevice::open(const QString &path, qint32 rate,
                                                 const CommPort::FlowControl &flow, QObject *owner,
                                                 std::function<void()> readable)
{
    if (path.contains(QChar(0)))
        throw cannotOpen(path, ERROR_FILE_NOT_FOUND);
    const HANDLE handle =
        CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), GENERIC_READ | GENERIC_WRITE,
                    0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw cannotOpen(path, GetLastError());
    try {
        configureLine(handle, rate, flow);
        setReadTimeouts(handle, 50);
        PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR);
    } catch (...) {
        CloseHandle(handle);
        throw;
    }
    return std::make_unique<CommDevice>(handle, owner, std::move(readable));
}
