// How long the window is busy with one very long reading: a scale left on the wrong baud
// rate fills the buffer for minutes, and when "kg" finally comes the whole backlog is one
// reading. For each kind of garbage and each size, the bytes are streamed into the real
// window (offscreen) through a pseudo-terminal, then "kg" and a lone carriage return complete
// the reading; printed is the time from that carriage return until the window has shown the
// reading and painted, the longest the event loop was held up while the bytes came in, and
// the time the report window (Ctrl+D) then takes to open and paint.
//
//   build-test/bench/bench_longline [largest size, default 10000000] [kind]

#include "BenchSupport.h"
#include "CommPort.h"
#include "DwVezoraU.h"
#include "FormatSettings.h"
#include "PseudoTerminal.h"
#include "VezoraApplication.h"
#include "WrapButton.h"
#include <algorithm>

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QRandomGenerator>
#include <QTimer>

#include <cstdio>

namespace {

QByteArray garbage(const QByteArray &kind, qsizetype size)
{
    QByteArray bytes(size, '\0');
    if (kind == "NUL")
        return bytes;
    QRandomGenerator random(7);
    for (qsizetype i = 0; i < size; ++i) {
        if (kind == "0x80-0xFF")
            bytes[i] = char(0x80 + i % 0x80);
        else if (kind == "digits")
            bytes[i] = char('0' + i % 10);
        else { // random, without the "k" or lone CR that would complete the reading early
            const char byte = char(random.bounded(256));
            bytes[i] = byte == 'k' || byte == '\r' ? 'x' : byte;
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char *argv[])
{
    // Random bytes decode to characters of every script; the toolkit's font warnings about
    // them would bury the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    offscreenUnlessChosen();
    VezoraApplication app(argc, argv);
    const qsizetype largest = argc > 1 ? QByteArray(argv[1]).toLongLong() : 10'000'000;
    FormatSettings::setCurrent(FormatSettings::fromLocale(QLocale(QStringLiteral("tr_TR"))));

    // The longest the event loop went without running a 5 ms timer: what a click would wait.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart()); });

    print("%-10s %10s %14s %16s %14s\n", "kind", "bytes", "shown in ms", "longest stall ms",
          "report in ms");
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    for (const QByteArray kind : {"NUL", "0x80-0xFF", "digits", "random"}) {
        if (!only.isEmpty() && kind != only)
            continue;
        // Powers of ten, then the largest size asked for.
        for (qsizetype next = 10'000, size = 0; size < largest; next *= 10) {
            size = std::min(next, largest);
            PseudoTerminal scale;
            TDwVezora window;
            openOnScale(window, scale);
            auto *port = window.findChild<CommPort *>(QStringLiteral("cpTartim"));
            long delivered = 0;
            QObject::connect(port, &CommPort::RxChar, [&] { ++delivered; });

            // A list already full of readings, as after a while at the scale: the long one
            // then scrolls the view instead of starting it.
            for (int i = 0; i < 12; ++i) {
                scale.writeTaken("5kg", 60000);
                QCoreApplication::processEvents();
                scale.writeTaken("\r", 60000);
                QCoreApplication::processEvents();
            }
            // Made before the clock starts: making it is the bench's work, not the window's.
            const QByteArray body = garbage(kind, size);
            sinceTick.start();
            longestStall = 0;
            ticker.start(5);
            for (qsizetype at = 0; at < body.size(); at += 65536) {
                if (!scale.writeTaken(body.mid(at, 65536), 60000)) {
                    print("the window stopped taking bytes\n");
                    return 1;
                }
            }
            // "kg" must be in the buffer before the lone carriage return comes.
            const long before = delivered;
            scale.writeTaken("kg", 60000);
            while (delivered == before)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            QElapsedTimer shown;
            shown.start();
            const QString shownBefore = window.lblMemo1->text();
            scale.write("\r");
            while (window.lblMemo1->text() == shownBefore)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            window.repaint();
            const double ms = shown.nsecsElapsed() / 1e6;
            ticker.stop();
            QElapsedTimer reported;
            reported.start();
            window.findChild<QAction *>(QStringLiteral("actTaniRaporu"))->trigger();
            auto *report = window.findChild<QDialog *>(QStringLiteral("DiagnosisWindow"));
            report->repaint();
            const double reportMs = reported.nsecsElapsed() / 1e6;
            print("%-10s %10lld %14.1f %16lld %14.1f\n", kind.constData(),
                  static_cast<long long>(size), ms, static_cast<long long>(longestStall), reportMs);
        }
    }
    return 0;
}
