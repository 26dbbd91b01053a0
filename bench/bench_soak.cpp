// A shift in minutes: a scale paced at 576 readings a second (115200 baud) streams into the
// real window (offscreen) through a pseudo-terminal for SECONDS, and each minute the program
// prints its resident memory, the CPU it used in that minute and the longest the event loop
// was held up (the lateness of a 5 ms timer: what a click would have waited).
//
// PACE is how the computer is handed the bytes: line (each reading in one write, the
// default), usb[=MS] (a USB adapter's latency timer, 16 ms unless given) or byte. With
// "bench" the technician's bench is open beside the window all along, refreshing.
//
//   build-test/bench/bench_soak [seconds, default 720] [readings per second, default 576]
//                               [pace, default line] [bench]

#include "BenchSupport.h"
#include "CommPort.h"
#include "DwVezoraU.h"
#include "FormatSettings.h"
#include "LineDelivery.h"
#include "PseudoTerminal.h"
#include "VezoraApplication.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessChosen();
    VezoraApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 720;
    const int rate = argc > 2 ? QByteArray(argv[2]).toInt() : 576;
    const std::optional<Pace> pace =
        paceFrom(argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("line"));
    if (!pace) {
        print("bench_soak: the pace is line, usb, usb=MS or byte\n");
        return 2;
    }
    FormatSettings::setCurrent(FormatSettings::fromLocale(QLocale(QStringLiteral("tr_TR"))));

    PseudoTerminal scale;
    TDwVezora window;
    openOnScale(window, scale, QStringLiteral("115200"));
    if (argc > 4 && QByteArray(argv[4]) == "bench")
        window.showBench();

    // The scale keeps its own time on a thread of its own, whatever the window does.
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread sender([&] {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto secondsNow = [&] {
            return std::chrono::duration<double>(Clock::now() - start).count();
        };
        LineDelivery line(*pace, 115200);
        for (long n = 0; !stop;) {
            const double now = secondsNow();
            for (; double(n) / rate <= now; ++n)
                line.send("ST,GS,+  1.234kg\r\n", double(n) / rate);
            for (const Chunk &chunk : line.takeBefore(now))
                scale.write(chunk.bytes);
            sent = n;
            const double next = std::min(double(n) / rate, line.nextAt().value_or(now + 0.01));
            std::this_thread::sleep_until(start + std::chrono::duration_cast<Clock::duration>(
                                                      std::chrono::duration<double>(next)));
        }
    });

    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestStall = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestStall = std::max(longestStall, sinceTick.restart() - 5); });
    ticker.start(5);

    print("%8s %10s %10s %12s %16s\n", "minute", "readings", "RSS MB", "CPU s", "longest stall ms");
    double cpuBefore = cpuSeconds();
    int minute = 0;
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        ++minute;
        const double cpu = cpuSeconds();
        print("%8d %10ld %10.1f %12.2f %16lld\n", minute, sent.load(), residentMegabytes(),
              cpu - cpuBefore, static_cast<long long>(longestStall));
        cpuBefore = cpu;
        longestStall = 0;
    });
    report.start(std::min(60, seconds) * 1000);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    const int result = app.exec();
    stop = true;
    sender.join();
    return result;
}
