/*
 * Listens on the port at each rate of scanRates() in turn. start clears the tallies and opens the
 * first rate, and each timeout of the single-shot timer records what the pipeline saw, closes that
 * port and opens the next. After the last rate the tallies are judged into one text. Each rate
 * gets a new CommPort and ReadingPipeline, so nothing read at one rate counts toward another. Any
 * throw while stepping passes through end before it is rethrown, so running() turns false and
 * ended is emitted.
 */
#include "RateScanner.h"

#include "CommPort.h"
#include "DeviceName.h"
#include "ExceptionGuard.h"
#include "FormatSettings.h"
#include "PortName.h"
#include "ReadingPipeline.h"
#include "SystemAdvice.h"

#include <QTimer>

RateScanner::RateScanner(QString portName, double secondsPerRate, QObject *parent)
    : QObject(parent), m_portName(std::move(portName)),
      m_milliseconds(qRound(secondsPerRate * 1000)), m_listening(new QTimer(this))
{
    m_listening->setSingleShot(true);
    connect(m_listening, &QTimer::timeout, this, [this] { guarded([this] { rateHeard(); }); });
}

RateScanner::~RateScanner() = default;

void RateScanner::start()
{
    m_running = true;
    m_done = 0;
    m_heard.clear();
    // If the first port cannot be opened, end still runs before the exception goes on to guarded,
    // so no half-started scan stays running.
    guarded([this] {
        try {
            next();
        } catch (...) {
            end();
            throw;
        }
    });
}

void RateScanner::cancel()
{
    if (m_running)
        end();
}

void RateScanner::next()
{
    const QList<qint32> &rates = scanRates();
    const qint32 baud = rates.at(m_done);
    emit progressed(m_done, int(rates.size()), baud);
    m_pipeline = std::make_unique<ReadingPipeline>();
    m_port = std::make_unique<CommPort>(nullptr);
    // A pseudo-terminal is opened again at once; a real line settles after the last rate,
    // before the window opens it again.
    if (isPseudoTerminal(devicePath(m_portName)) || m_done + 1 < rates.size())
        m_port->setCloseSettleMs(0);
    // m_pipeline is replaced above before this connection exists, so each chunk lands in the
    // pipeline of the rate now being listened to.
    connect(m_port.get(), &CommPort::RxChar, this, [this](QObject *, int) {
        guarded([this] { m_pipeline->receive(m_port->ReadText(), FormatSettings::current()); });
    });
    m_port->setDeviceName(m_portName);
    m_port->setUserBaudrate(baud);
    m_port->Open();
    m_listening->start(m_milliseconds);
}

void RateScanner::rateHeard()
{
    const QList<qint32> &rates = scanRates();
    try {
        m_heard.append({rates.at(m_done), m_pipeline->seen()});
        m_port->Close();
        // With n rates, m_done reaches n only after the last one is recorded; only then does
        // control fall through to the judging below.
        if (++m_done < rates.size()) {
            next();
            return;
        }
    } catch (...) {
        end();
        throw;
    }
    // The final progressed reports n of n with baud 0, since no rate is being listened to any
    // more.
    emit progressed(m_done, int(rates.size()), 0);
    const ScanResult result =
        judgeScan(m_heard, lineContextFor(devicePath(m_portName), CommPort::DefaultBaudrate));
    QString text = scanHeadline(result) + u'\n' + summaryOf(result.seen) + u'\n' +
                   verdictText(result.diagnosis.verdict) + u'\n';
    for (const Finding &finding : result.diagnosis.findings)
        text += QStringLiteral("• ") + finding.text + u'\n';
    // end runs before found is emitted, so ended arrives first and running() is already false when
    // found is received.
    end();
    emit found(text.trimmed());
}

void RateScanner::end()
{
    m_listening->stop();
    if (m_port && m_port->Active()) {
        // Closing a port that came to harm raises too; the scan ends all the same.
        guarded([this] { m_port->Close(); });
    }
    m_port.reset();
    m_running = false;
    emit ended();
}
