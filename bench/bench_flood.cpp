// A flood: a device that sends readings as fast as the line takes them (a virtual port, a
// misconfigured converter) into the real window (offscreen) through a pseudo-terminal for
// SECONDS. Every few seconds the program prints what has arrived and its resident memory; at
// the end the raw list is saved and compared with every byte sent.
//
//   build-test/bench/bench_flood [seconds, default 30]

#include "BenchSupport.h"
#include "FormatSettings.h"
#include "ListFile.h"
#include "MemoEdit.h"
#include "VezoraApplication.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

QByteArray batch(quint32 first)
{
    QByteArray out;
    for (quint32 n = first; n < first + 256; ++n)
        out += "ST,GS,+" + QByteArray::number(n % 100000).rightJustified(7, ' ') + "kg\r\n";
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    offscreenUnlessChosen();
    VezoraApplication app(argc, argv);
    const int seconds = argc > 1 ? QByteArray(argv[1]).toInt() : 30;
    FormatSettings::setCurrent(FormatSettings::fromLocale(QLocale(QStringLiteral("tr_TR"))));

    PseudoTerminal scale;
    TDwVezora window;
    // One stamp for the whole flood, so the saved list can be compared with what was sent.
    const QDateTime moment =
        QDateTime::fromString(QStringLiteral("2026-12-14T06:00:00"), Qt::ISODate);
    window.setClock([moment] { return moment; });
    openOnScale(window, scale, QStringLiteral("115200"));
    print("before the flood: %.1f MB resident\n", residentMegabytes());

    std::atomic<bool> stop{false};
    std::atomic<qint64> sentBytes{0};
    QCryptographicHash sent(QCryptographicHash::Sha256);
    std::thread sender([&] {
        for (quint32 n = 0; !stop; n += 256) {
            const QByteArray bytes = batch(n);
            scale.write(bytes);
            sent.addData(bytes);
            sentBytes += bytes.size();
        }
    });

    print("%8s %10s %9s %10s %9s %10s %11s\n", "second", "sent MB", "RSS MB", "list lines",
          "held MB", "packed MB", "in file MB");
    QElapsedTimer clock;
    clock.start();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        LineStore::Usage lists;
        for (const MemoEdit *memo : {window.Memo1, window.Memo2, window.Memo3}) {
            const LineStore::Usage usage = memo->document().usage();
            lists.heldCharacters += usage.heldCharacters;
            lists.packedBytes += usage.packedBytes;
            lists.spilledBytes += usage.spilledBytes;
        }
        print("%8.0f %10.1f %9.1f %10lld %9.1f %10.1f %11.1f\n", double(clock.elapsed()) / 1000,
              double(sentBytes) / 1048576, residentMegabytes(),
              static_cast<long long>(window.Memo1->document().lineCount()),
              double(lists.heldCharacters) * 2 / 1048576, double(lists.packedBytes) / 1048576,
              double(lists.spilledBytes) / 1048576);
    });
    report.start(5000);
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    app.exec();
    report.stop();
    stop = true;
    // The sender may be held in a write the window has to read for.
    while (!sender.joinable() || scale.queued() > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    sender.join();
    // A carriage return read alone completes whatever reading the last bytes began. The first
    // may be read with the last of the flood; once it is taken, the second comes alone.
    const QString stamp = QStringLiteral(" - 14.12.2026 06:00:00");
    const auto lastReadingDone = [&] {
        const MemoDocument &list = window.Memo1->document();
        return list.line(list.lineCount() - 2).endsWith(QString(u'\r' + stamp));
    };
    for (int i = 0; i < 2; ++i) {
        scale.write("\r");
        sent.addData(QByteArrayView("\r"));
        while (scale.queued() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    while (!lastReadingDone())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    print("all read: %.1f MB sent, %.1f MB resident\n", double(sentBytes + 2) / 1048576,
          residentMegabytes());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("flood.txt"));
    saveListFile(path, [&](const std::function<void(QStringView)> &sink) {
        window.Memo1->forEachPiece(sink);
    });
    // What the scale sent is the list without its first line and the stamps.
    QFile saved(path);
    saved.open(QIODevice::ReadOnly);
    const QByteArray opening = QByteArray("\xEF\xBB\xBF") +
                               QStringLiteral("GELEN VERİ YOK !\r\nPort Açıldı.\r\n").toUtf8();
    const bool opened = saved.read(opening.size()) == opening;
    const QByteArray suffix = (stamp + QStringLiteral("\r\n")).toUtf8();
    QCryptographicHash read(QCryptographicHash::Sha256);
    QByteArray carry;
    while (!saved.atEnd()) {
        QByteArray block = carry + saved.read(1 << 20);
        block.replace(suffix, QByteArray());
        // A stamp cut by the block's end is finished in the next one.
        const qsizetype keep = std::min<qsizetype>(block.size(), suffix.size() - 1);
        carry = block.right(keep);
        read.addData(QByteArrayView(block).chopped(keep));
    }
    read.addData(carry);
    const bool same = opened && read.result() == sent.result();
    print("saved %.1f MB; what the scale sent, byte for byte: %s\n", double(saved.size()) / 1048576,
          same ? "yes" : "NO");
    return same ? 0 : 1;
}
