#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QFileSystemWatcher;
class QTimer;

// This machine's serial devices, as names for the port box: the stable names under
// serial/by-id first (they open under /dev like any other name), then ttyUSB*, ttyACM* and
// the ttyS* that have a UART behind them; the four placeholder ttyS nodes every PC has are left
// out. Reports when a device is plugged in or pulled out.
class SerialPorts : public QObject {
    Q_OBJECT
public:
    explicit SerialPorts(QObject *parent = nullptr);

    QStringList names() const;
    // What the system calls a port, where it has a name of its own for the device behind it:
    // on Windows the adapter's friendly name, "USB-SERIAL CH340 (COM7)", by "COM7". Linux's
    // stable names say it already; none there.
    QHash<QString, QString> descriptions() const;

    // Where devices and their kernel descriptions are looked up; tests point these at a tree
    // of their own before creating the window.
    static void setRoots(const QString &devices, const QString &kernel);

signals:
    void changed();

private:
    void watch();

    QString m_devices;
    QString m_kernel;
    QFileSystemWatcher *m_watcher;
    QTimer *m_settle;
};

// The scan itself, over the given /dev and /sys.
QStringList serialPortNames(const QString &devices, const QString &kernel);
