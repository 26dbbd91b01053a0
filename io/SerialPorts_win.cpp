#include "SerialPorts.h"

#include <QTimer>

#include <algorithm>

#include <windows.h>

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
    connect(m_settle, &QTimer::timeout, this, [this, last = names()]() mutable {
        QStringList now = names();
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

void SerialPorts::setRoots(const QString &, const QString &)
{
}

void SerialPorts::watch()
{
}
