/*
 * Lists serial devices by scanning a device folder and checking each ttyS against the kernel's tty
 * class, and watches the device folders so the port box can be refreshed. The two roots live in
 * function statics that setRoots changes; each SerialPorts copies them when it is made, so
 * setRoots must come before construction. Folder changes restart a short single-shot timer, whose
 * timeout re-arms the watcher and emits changed once.
 */
#include "SerialPorts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <algorithm>

namespace {

QString &devicesRoot()
{
    static QString root = QStringLiteral("/dev");
    return root;
}

QString &kernelRoot()
{
    static QString root = QStringLiteral("/sys");
    return root;
}

// ttyUSB2 before ttyUSB10: runs of digits compare by their value.
bool naturallyBefore(const QString &a, const QString &b)
{
    // Walks both strings together; where both hold a digit it takes the whole digit runs, and a
    // shorter run is the smaller number: ttyUSB2 against ttyUSB10 compares "2" with "10", size 1
    // before size 2, so true. Equal runs are stepped past and the walk goes on.
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            const qsizetype startA = i;
            const qsizetype startB = j;
            while (i < a.size() && a[i].isDigit())
                ++i;
            while (j < b.size() && b[j].isDigit())
                ++j;
            const QString numberA = a.mid(startA, i - startA);
            const QString numberB = b.mid(startB, j - startB);
            if (numberA.size() != numberB.size())
                return numberA.size() < numberB.size();
            if (numberA != numberB)
                return numberA < numberB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // One string ran out: the shorter remainder comes first, so ttyS sorts before ttyS0; equal
    // strings give false, as std::sort needs.
    return a.size() - i < b.size() - j;
}

QStringList naturallySorted(QStringList names)
{
    std::sort(names.begin(), names.end(), naturallyBefore);
    return names;
}

QStringList entries(const QString &folder, const QString &pattern)
{
    // System is needed for device nodes to be listed at all; Qt's own order is skipped in favour
    // of the natural one.
    return naturallySorted(QDir(folder).entryList(
        {pattern}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted));
}

// The 8250 driver makes ttyS0-3 whether or not a UART answers; it reports type 0 for those.
bool hasUart(const QString &kernel, const QString &name)
{
    QFile type(kernel + QStringLiteral("/class/tty/") + name + QStringLiteral("/type"));
    // No type file, as for a name with no tty class entry, counts as no UART.
    if (!type.open(QIODevice::ReadOnly))
        return false;
    bool ok = false;
    const int value = type.readAll().trimmed().toInt(&ok);
    return ok && value != 0;
}

} // namespace

QStringList serialPortNames(const QString &devices, const QString &kernel)
{
    QStringList names;
    // by-id names keep their folder so they open relative to the device root; the same adapter
    // also appears again under its ttyUSB or ttyACM name.
    for (const QString &stable :
         entries(devices + QStringLiteral("/serial/by-id"), QStringLiteral("*")))
        names << QStringLiteral("serial/by-id/") + stable;
    names << entries(devices, QStringLiteral("ttyUSB*"));
    names << entries(devices, QStringLiteral("ttyACM*"));
    for (const QString &name : entries(devices, QStringLiteral("ttyS*")))
        if (hasUart(kernel, name))
            names << name;
    return names;
}

SerialPorts::SerialPorts(QObject *parent)
    : QObject(parent), m_devices(devicesRoot()), m_kernel(kernelRoot()),
      m_watcher(new QFileSystemWatcher(this)), m_settle(new QTimer(this))
{
    // udev makes a device node, then its by-id link, a moment apart: one report for both.
    m_settle->setSingleShot(true);
    m_settle->setInterval(150);
    connect(m_settle, &QTimer::timeout, this, [this] {
        watch();
        emit changed();
    });
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, m_settle,
            qOverload<>(&QTimer::start));
    watch();
}

QStringList SerialPorts::names() const
{
    return serialPortNames(m_devices, m_kernel);
}

QHash<QString, QString> SerialPorts::descriptions() const
{
    return {};
}

void SerialPorts::setRoots(const QString &devices, const QString &kernel)
{
    devicesRoot() = devices;
    kernelRoot() = kernel;
}

// The by-id folders come and go with the first and last USB adapter.
void SerialPorts::watch()
{
    for (const QString &folder : {m_devices, m_devices + QStringLiteral("/serial"),
                                  m_devices + QStringLiteral("/serial/by-id")}) {
        // A folder is added only once it exists and only if it is not already watched, which lets
        // each timeout call this again.
        if (QFileInfo(folder).isDir() && !m_watcher->directories().contains(folder))
            m_watcher->addPath(folder);
    }
}
