// A whole shift's lists in bounded memory: the three list boxes filled as the window fills them
// from a scale at 115200 baud sending 576 frames a second (each read alone, as a line hands
// them over), for HOURS of stamps, as fast as the computer goes. Each hour of the shift prints
// the resident memory and where the lists' text is: held as text, packed in memory, or in the
// program's own file. At the end the raw list is saved and its bytes compared with what the
// scale sent and the stamps it was given.
//
//   build-test/bench/bench_shift [hours, default 8]

#include "BenchSupport.h"
#include "FormatSettings.h"
#include "ListFile.h"
#include "MemoEdit.h"
#include "ReadingPipeline.h"
#include "TimeStamp.h"
#include "VezoraApplication.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// A weighing day: loads come and go, each weighed in motion a while, then steady.
QByteArray frame(quint32 n)
{
    const quint32 load = n / 2000;
    const quint32 inLoad = n % 2000;
    const bool steady = inLoad > 300;
    const quint32 grams = steady ? 1000 + (load * 7919) % 60000 : (inLoad * 131) % 61000;
    return QByteArray(steady ? "ST,GS,+" : "US,GS,+") +
           QByteArray::number(grams / 1000).rightJustified(3, ' ') + '.' +
           QByteArray::number(grams % 1000).rightJustified(3, '0') + "kg\r\n";
}

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessChosen();
    VezoraApplication app(argc, argv);
    const double hours = argc > 1 ? QByteArray(argv[1]).toDouble() : 8;
    constexpr int kFramesPerSecond = 576;
    const auto frames = qint64(hours * 3600 * kFramesPerSecond);
    FormatSettings::setCurrent(FormatSettings::fromLocale(QLocale(QStringLiteral("tr_TR"))));
    const FormatSettings &settings = FormatSettings::current();

    MemoEdit raw;
    MemoEdit cleaned;
    MemoEdit trimmed;
    for (MemoEdit *memo : {&raw, &cleaned, &trimmed}) {
        memo->resize(273, 99);
        memo->show();
    }
    QCoreApplication::processEvents();
    print("before the shift: %.1f MB resident\n", residentMegabytes());
    print("%6s %10s %10s %9s %11s %11s %11s\n", "hour", "frames", "lines", "RSS MB", "held MB",
          "packed MB", "in file MB");

    ReadingPipeline pipeline;
    TimeStampCache stamps;
    const QDateTime start =
        QDateTime::fromString(QStringLiteral("2026-12-14T06:00:00"), Qt::ISODate);
    QCryptographicHash sent(QCryptographicHash::Sha256);
    qint64 sentBytes = 0;
    const auto expect = [&](const QString &text) {
        const QByteArray bytes = text.toLocal8Bit();
        sent.addData(bytes);
        sentBytes += bytes.size();
    };
    // The list is saved as UTF-8 with its byte-order mark, as the window saves it.
    sent.addData(QByteArrayView("\xEF\xBB\xBF"));
    sentBytes += 3;
    expect(QStringLiteral("Port Açıldı.\r\n"));
    raw.appendLine(QStringLiteral("Port Açıldı."));

    const auto report = [&](double hour) {
        qint64 held = 0;
        qint64 packed = 0;
        qint64 spilled = 0;
        for (MemoEdit *memo : {&raw, &cleaned, &trimmed}) {
            const LineStore::Usage usage = memo->document().usage();
            held += usage.heldCharacters * 2;
            packed += usage.packedBytes;
            spilled += usage.spilledBytes;
        }
        print("%6.1f %10lld %10lld %9.1f %11.1f %11.1f %11.1f\n", hour,
              static_cast<long long>(double(hour) * 3600 * kFramesPerSecond),
              static_cast<long long>(raw.document().lineCount()), residentMegabytes(),
              double(held) / 1048576, double(packed) / 1048576, double(spilled) / 1048576);
    };

    QElapsedTimer took;
    took.start();
    const qint64 perHour = qint64(3600) * kFramesPerSecond;
    for (qint64 n = 0; n < frames; ++n) {
        const std::optional<QString> reading = pipeline.take(frame(quint32(n)));
        if (reading) {
            const QDateTime now = start.addMSecs(n * 1000 / kFramesPerSecond);
            const QString suffix = QStringLiteral(" - ") + stamps(now, settings);
            raw.appendLine(*reading, suffix);
            expect(*reading + suffix + QStringLiteral("\r\n"));
            const Judgement judged = pipeline.judge(*reading, settings);
            if (judged.cleaned) {
                cleaned.appendLine(judged.cleanedText);
                trimmed.appendLine(judged.trimmed);
            }
        }
        // The window draws as it goes; a few times a second here too.
        if (n % 4096 == 0)
            QCoreApplication::processEvents();
        if ((n + 1) % perHour == 0)
            report(double(n + 1) / double(perHour));
    }
    if (frames % perHour != 0)
        report(hours);
    print("filled in %.1f s\n", double(took.elapsed()) / 1000);

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shift.txt"));
    took.restart();
    saveListFile(path,
                 [&](const std::function<void(QStringView)> &sink) { raw.forEachPiece(sink); });
    const double saving = double(took.elapsed()) / 1000;
    QFile saved(path);
    saved.open(QIODevice::ReadOnly);
    QCryptographicHash read(QCryptographicHash::Sha256);
    read.addData(&saved);
    const bool same = read.result() == sent.result() && saved.size() == sentBytes;
    print("saved %.1f MB in %.1f s, after it %.1f MB resident; byte for byte as sent: %s\n",
          double(saved.size()) / 1048576, saving, residentMegabytes(), same ? "yes" : "NO");
    return same ? 0 : 1;
}
