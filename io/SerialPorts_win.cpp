#include "SerialPorts.h"

#include <QTimer>

#include <algorithm>

#include <windows.h>
// After windows.h, which they need.
#include <devguid.h>
#include <setupapi.h>

namespace {

// COM2 before COM10.
bool byNumber(const QString &a, const QString &b)
{
    const auto number = [](const QString &name) { return name.mid(3).toInt(); };
    return a.size() != b.size() ? number(a) < number(b) : a < b;
}

} // namespace

// The ports Windows has, as it lists them for every program: the values of SERIALCOMM name
// the driver's device, their data the COM name. The six names the port box always lists are
// left out here.
QStringList serialPortNames(const QString &, const QString &)
{
    QStringList names;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return names;
    for (DWORD index = 0;; ++index) {
        wchar_t valueName[256];
        DWORD nameLength = 256;
        wchar_t data[256];
        DWORD dataSize = sizeof data;
        DWORD type = 0;
        const LONG result = RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type,
                                          reinterpret_cast<BYTE *>(data), &dataSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString name =
            QString::fromWCharArray(data, int(dataSize / sizeof(wchar_t))).section(QChar(0), 0, 0);
        if (!name.isEmpty() && !names.contains(name))
            names << name;
    }
    RegCloseKey(key);
    static const QStringList always = {QStringLiteral("COM1"), QStringLiteral("COM2"),
                                       QStringLiteral("COM3"), QStringLiteral("COM4"),
                                       QStringLiteral("COM5"), QStringLiteral("COM6")};
    names.removeIf([](const QString &name) { return always.contains(name); });
    std::sort(names.begin(), names.end(), byNumber);
    return names;
}

SerialPorts::SerialPorts(QObject *parent)
    : QObject(parent), m_watcher(nullptr), m_settle(new QTimer(this))
{
    // Adapters come and go; the list is looked at again every two seconds.
    m_settle->setInterval(2000);
    // An adapter plugged in as COM3 changes no name, only what COM3 is.
    connect(m_settle, &QTimer::timeout, this,
            [this, last = std::pair(names(), descriptions())]() mutable {
                auto now = std::pair(names(), descriptions());
                if (now == last)
                    return;
                last = std::move(now);
                emit changed();
            });
    m_settle->start();
}

QStringList SerialPorts::names() const
{
    return serialPortNames(m_devices, m_kernel);
}

// The devices of the Ports class that are plugged in: each names its COM port in its own
// registry key and has the friendly name Device Manager shows.
QHash<QString, QString> SerialPorts::descriptions() const
{
    QHash<QString, QString> described;
    const HDEVINFO devices =
        SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return described;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key =
            SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        wchar_t port[64] = {};
        DWORD size = sizeof port - sizeof(wchar_t);
        DWORD type = 0;
        const bool named =
            RegQueryValueExW(key, L"PortName", nullptr, &type, reinterpret_cast<BYTE *>(port),
                             &size) == ERROR_SUCCESS &&
            type == REG_SZ;
        RegCloseKey(key);
        wchar_t friendly[256] = {};
        if (!named ||
            !SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, nullptr,
                                               reinterpret_cast<BYTE *>(friendly),
                                               sizeof friendly - sizeof(wchar_t), nullptr))
            continue;
        described.insert(QString::fromWCharArray(port), QString::fromWCharArray(friendly));
    }
    SetupDiDestroyDeviceInfoList(devices);
    return described;
}

void SerialPorts::setRoots(const QString &, const QString &)
{
}

void SerialPorts::watch()
{
}
