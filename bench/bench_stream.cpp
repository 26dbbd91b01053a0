// Streams scale readings through a real pseudo-terminal into the real window (offscreen) as
// fast as the window takes them, and prints throughput, the cost per reading as the lists
// grow, and peak memory. Each reading is 20 bytes with its line end and arrives as a chunk
// of its own, as from a scale at 115200 baud; the window logs them two to a line. Then the
// same without a unit, which the window never completes, for the cost of a chunk as the
// line buffer grows.
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_stream [readings]

#include "BenchSupport.h"
#include "CommPort.h"
#include "DwVezoraU.h"
#include "FormatSettings.h"
#include "PseudoTerminal.h"
#include "VezoraApplication.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

constexpr int kWindow = 1000; // readings per measured stretch

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessChosen();
    VezoraApplication app(argc, argv);
    const int total = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    FormatSettings::setCurrent(FormatSettings::fromLocale(QLocale(QStringLiteral("tr_TR"))));

    PseudoTerminal scale;
    TDwVezora window;
    openOnScale(window, scale, QStringLiteral("115200"));
    auto *port = window.findChild<CommPort *>(QStringLiteral("cpTartim"));
    if (!port || !port->Active()) {
        std::fprintf(stderr, "could not open %s\n", qPrintable(scale.slavePath()));
        return 1;
    }
    long notifications = 0;
    QObject::connect(port, &CommPort::RxChar, [&] { ++notifications; });

    const QByteArray reading = "ST,GS,+00012.345kg\r\n";
    // Not the tests' ScaleWindow::send: QTest::qWaitFor sleeps 10 ms between its checks,
    // which would measure the sleep instead of the window.
    auto sendAndWait = [&](const QByteArray &chunk) {
        const long before = notifications;
        scale.write(chunk);
        while (notifications == before || scale.queued() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };

    print("%10s %14s %16s %12s\n", "readings", "readings/s", "us/reading", "peak MB");
    QElapsedTimer all;
    QElapsedTimer stretch;
    all.start();
    stretch.start();
    double firstCost = 0;
    double lastCost = 0;
    for (int i = 1; i <= total; ++i) {
        sendAndWait(reading);
        if (i % kWindow == 0) {
            const double cost = stretch.nsecsElapsed() / 1000.0 / kWindow;
            stretch.restart();
            if (i == kWindow)
                firstCost = cost;
            lastCost = cost;
            if (i == 1000 || i == 10000 || i == 100000 || i == total)
                print("%10d %14.0f %16.1f %12.1f\n", i, i / (all.nsecsElapsed() / 1e9), cost,
                      peakMegabytes());
        }
    }
    print("cost at %d over cost at %d: %.2f\n", total, kWindow,
          firstCost > 0 ? lastCost / firstCost : 0.0);

    // A scale that never sends "kg" nor a lone carriage return: the buffer only grows, and a
    // chunk must cost the same however large it already is.
    const QByteArray unitless = "ST,GS,+00012.345\r\n";
    print("\n%14s %16s\n", "buffer bytes", "us/chunk");
    stretch.restart();
    for (int i = 1; i <= total; ++i) {
        sendAndWait(unitless);
        if (i % kWindow == 0 && (i == kWindow || i == total / 10 || i == total)) {
            print("%14lld %16.1f\n", static_cast<long long>(i) * unitless.size(),
                  stretch.nsecsElapsed() / 1000.0 / kWindow);
        }
        if (i % kWindow == 0)
            stretch.restart();
    }
    return 0;
}
