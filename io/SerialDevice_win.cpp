#include "SerialDevice.h"

#include "ReceivingDevice.h"
#include "SystemError.h"

#include <algorithm>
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

// A read returns at once with whatever is queued; the wait for bytes is the event's.
void setTimeouts(HANDLE handle)
{
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!SetCommTimeouts(handle, &timeouts))
        throw refused("Error setting timeouts");
}

// An event object, closed with its owner.
struct Event {
    HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ~Event() { CloseHandle(handle); }
    Event() = default;
    Event(const Event &) = delete;
    Event &operator=(const Event &) = delete;
};

// The port's own thread waits for the driver's events (a character received, a line error)
// and takes what is queued. Overlapped, so that closing can end the wait.
class CommDevice : public ReceivingDevice {
public:
    CommDevice(HANDLE handle, QObject *owner, std::function<void()> readable)
        : ReceivingDevice(owner, std::move(readable)), m_handle(handle)
    {
        m_reader = std::thread([this] { waitLoop(); });
    }
    ~CommDevice() override
    {
        stopReceiving();
        SetEvent(m_stopEvent.handle);
        // An empty mask ends a pending wait for events.
        SetCommMask(m_handle, 0);
        m_reader.join();
        CloseHandle(m_handle);
        // Closing cancels a wait the thread had to leave behind; it ends before its OVERLAPPED
        // goes with this object.
        if (m_waitLeft)
            WaitForSingleObject(m_waitEvent.handle, 1000);
    }

    int write(const QByteArray &bytes, const QDeadlineTimer &deadline) override
    {
        Event done;
        OVERLAPPED overlapped{};
        overlapped.hEvent = done.handle;
        DWORD written = 0;
        if (!WriteFile(m_handle, bytes.constData(), DWORD(bytes.size()), nullptr, &overlapped) &&
            GetLastError() != ERROR_IO_PENDING)
            return int(GetLastError());
        const qint64 left = std::max<qint64>(0, deadline.remainingTime());
        if (WaitForSingleObject(done.handle, DWORD(left)) != WAIT_OBJECT_0) {
            CancelIoEx(m_handle, &overlapped);
            GetOverlappedResult(m_handle, &overlapped, &written, TRUE);
            return int(ERROR_TIMEOUT);
        }
        if (!GetOverlappedResult(m_handle, &overlapped, &written, TRUE))
            return int(GetLastError());
        return written == DWORD(bytes.size()) ? 0 : int(ERROR_WRITE_FAULT);
    }

private:
    void waitLoop()
    {
        // Bytes may have come before the wait began: they are taken first.
        while (waitUntilWanted()) {
            if (!takeQueued() || !waitForEvent())
                return;
        }
    }

    // False when the port is closing or gone.
    bool waitForEvent()
    {
        m_wait = OVERLAPPED{};
        m_wait.hEvent = m_waitEvent.handle;
        ResetEvent(m_waitEvent.handle);
        if (!WaitCommEvent(m_handle, &m_mask, &m_wait)) {
            if (GetLastError() != ERROR_IO_PENDING)
                return fail(int(GetLastError()));
            const HANDLE waits[] = {m_waitEvent.handle, m_stopEvent.handle};
            if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) != WAIT_OBJECT_0) {
                CancelIoEx(m_handle, &m_wait);
                // Bounded: a cancelled wait that never ends (seen under Wine) must not hold the
                // close; the handle's close ends it.
                m_waitLeft = WaitForSingleObject(m_waitEvent.handle, 1000) != WAIT_OBJECT_0;
                return false;
            }
            // Waiting again costs nothing once it is done; Wine may signal the event a moment
            // before the result is there (ERROR_IO_INCOMPLETE when not waiting).
            DWORD ignored = 0;
            if (!GetOverlappedResult(m_handle, &m_wait, &ignored, TRUE))
                return fail(int(GetLastError()));
        }
        return !stopping();
    }

    // Reads every byte the driver has queued; line errors (framing, overrun, parity) are
    // cleared without a word, as the owner's configuration asks.
    bool takeQueued()
    {
        for (;;) {
            DWORD errors = 0;
            COMSTAT status{};
            if (!ClearCommError(m_handle, &errors, &status))
                return fail(int(GetLastError()));
            if (status.cbInQue == 0)
                return true;
            QByteArray bytes(qsizetype(status.cbInQue), Qt::Uninitialized);
            OVERLAPPED overlapped{};
            // The thread's one overlapped call at a time: the wait's event serves it too.
            overlapped.hEvent = m_waitEvent.handle;
            ResetEvent(m_waitEvent.handle);
            DWORD n = 0;
            if (!ReadFile(m_handle, bytes.data(), status.cbInQue, nullptr, &overlapped) &&
                GetLastError() != ERROR_IO_PENDING)
                return fail(int(GetLastError()));
            if (!GetOverlappedResult(m_handle, &overlapped, &n, TRUE))
                return fail(int(GetLastError()));
            if (!deliver(bytes.constData(), qsizetype(n)))
                return false;
            if (n == 0)
                return true;
        }
    }

    HANDLE m_handle;
    Event m_stopEvent;
    // The wait for events outlives the thread's call when it must be left behind.
    Event m_waitEvent;
    OVERLAPPED m_wait{};
    DWORD m_mask = 0;
    bool m_waitLeft = false;
    std::thread m_reader;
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
                    0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        throw cannotOpen(path, GetLastError());
    try {
        configureLine(handle, rate, flow);
        setTimeouts(handle);
        if (!SetCommMask(handle, EV_RXCHAR | EV_TXEMPTY | EV_ERR))
            throw refused(" Error setting EventMask");
    } catch (...) {
        CloseHandle(handle);
        throw;
    }
    return std::make_unique<CommDevice>(handle, owner, std::move(readable));
}
