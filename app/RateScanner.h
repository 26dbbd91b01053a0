#pragma once

#include "RateScan.h"

#include <QObject>
#include <QString>

#include <memory>

class CommPort;
class ReadingPipeline;
class QTimer;

// The scan of `Vezora --check PORT --scan` while the event loop runs: each common rate in turn
// on a port of its own, listened to for a set time, then judged as the check judges it. The
// serial layer's errors go to the central handler; the scan then ends as if cancelled.
class RateScanner : public QObject {
    Q_OBJECT
public:
    RateScanner(QString portName, double secondsPerRate, QObject *parent = nullptr);
    ~RateScanner() override;

    void start();
    void cancel();
    bool running() const { return m_running; }

signals:
    // Before each rate is listened to: how many are done, of how many, and which comes now.
    void progressed(int done, int total, qint32 baud);
    // Every rate heard: the result, as the check says it.
    void found(const QString &text);
    // However it ended: found, cancelled or failed.
    void ended();

private:
    void next();
    void rateHeard();
    void end();

    QString m_portName;
    int m_milliseconds;
    bool m_running = false;
    int m_done = 0;
    QList<RateHeard> m_heard;
    std::unique_ptr<CommPort> m_port;
    std::unique_ptr<ReadingPipeline> m_pipeline;
    QTimer *m_listening;
};
