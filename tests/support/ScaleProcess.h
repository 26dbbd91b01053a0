#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The scale simulator in a process of its own, on a pseudo-terminal reached at `link`, for as
// long as the object lives. A suite that uses it names the simulator's program in
// VEZORA_SCALE_EXECUTABLE.
class ScaleProcess {
public:
    ScaleProcess(const QString &link, const QStringList &arguments)
    {
        m_process.start(QStringLiteral(VEZORA_SCALE_EXECUTABLE),
                        arguments + QStringList{QStringLiteral("--link"), link});
        // The first line: the device.
        while (!m_process.canReadLine() && m_process.waitForReadyRead(10'000)) {
        }
        m_device = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~ScaleProcess()
    {
        m_process.terminate();
        m_process.waitForFinished(5'000);
    }
    ScaleProcess(const ScaleProcess &) = delete;
    ScaleProcess &operator=(const ScaleProcess &) = delete;
    const QString &device() const { return m_device; }
    QProcess &process() { return m_process; }

private:
    QProcess m_process;
    QString m_device;
};
