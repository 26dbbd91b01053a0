/*
 * Answers the diagnosis' questions on Linux from sysfs and /proc: the latency timer path follows
 * from the device's resolved kernel name, and other readers are found by matching every process's
 * open descriptors against the port's device number.
 */
#include "SystemAdvice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

QString latencyTimerOf(const QString &device)
{
    static const QRegularExpression usbSerial(QStringLiteral("^ttyUSB\\d+$"));
    // Links are resolved first, so a serial/by-id name becomes its ttyUSB name; a path that does
    // not exist resolves to empty and matches nothing. ttyACM devices get no timer file.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (!usbSerial.match(name).hasMatch())
        return {};
    return QStringLiteral("/sys/bus/usb-serial/devices/%1/latency_timer").arg(name);
}

QString latencyTimerAdvice(const QString &device)
{
    // An empty result, for a device that is no ttyUSB, falls back to the ttyUSB0 path as an
    // example.
    const QString file = latencyTimerOf(device);
    // FTDI adapters have the file; CH340, PL2303 and CP210x hand bytes over at once already
    // or have no timer to set.
    return QStringLiteral("Linux'ta root olarak: echo 1 > %1 (FTDI çeviricilerde; CH340, PL2303 ve "
                          "CP210x çeviricilerde bu ayar yoktur: baytları toplamayan bir çevirici "
                          "kullanın).")
        .arg(file.isEmpty() ? QStringLiteral("/sys/bus/usb-serial/devices/ttyUSB0/latency_timer")
                            : file);
}

QString decimalMarkAdvice()
{
    return QStringLiteral(
        "Sayılar sistemin dil ayarıyla (locale, LC_NUMERIC) okunur: ondalık ayıracı virgül olan "
        "bir dil seçin, ör. masaüstünün bölge ayarında Türkiye ya da programı "
        "LC_NUMERIC=tr_TR.UTF-8 ile başlatın.");
}

QStringList otherReadersOf(const QString &device)
{
    struct stat port {};
    // Only a character device has a device number to compare; anything else has no readers.
    if (::stat(QFile::encodeName(device).constData(), &port) != 0 || !S_ISCHR(port.st_mode))
        return {};
    QStringList readers;
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QDir processes(QStringLiteral("/proc"));
    for (const QString &pid : processes.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // Non-numeric /proc entries are not processes, and this program's own hold on the port is
        // not reported.
        if (pid == own || pid.front() < u'0' || pid.front() > u'9')
            continue;
        const QDir descriptors(processes.filePath(pid + QStringLiteral("/fd")));
        // Each descriptor is a link to what it holds; stat follows it to the device.
        for (const QString &fd : descriptors.entryList(QDir::System | QDir::NoDotAndDotDot)) {
            struct stat held {};
            if (::stat(QFile::encodeName(descriptors.filePath(fd)).constData(), &held) != 0 ||
                !S_ISCHR(held.st_mode) || held.st_rdev != port.st_rdev)
                continue;
            QFile comm(processes.filePath(pid + QStringLiteral("/comm")));
            const QString name = comm.open(QIODevice::ReadOnly)
                                     ? QString::fromLocal8Bit(comm.readAll()).trimmed()
                                     : QStringLiteral("?");
            readers << QStringLiteral("%1 (PID %2)").arg(name, pid);
            // One match is enough: each process is listed once however many descriptors it holds
            // on the port.
            break;
        }
    }
    return readers;
}
