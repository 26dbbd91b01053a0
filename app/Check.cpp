#include "Check.h"

#include "CommPort.h"
#include "Diagnosis.h"
#include "ExceptionGuard.h"
#include "FormatSettings.h"
#include "Judgement.h"
#include "LineBuffer.h"
#include "NumberText.h"
#include "TextCodec.h"
#include "TimeStamp.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace {

constexpr qsizetype kReadingsInReport = 10000;
const QList<qint32> kScanRates = {1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// An error that leaves a handler ends the check with its message, as the window's box would
// show it.
class CheckApplication : public QCoreApplication {
public:
    CheckApplication(int &argc, char **argv) : QCoreApplication(argc, argv)
    {
        setExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            } catch (...) {
                failure = QStringLiteral("?");
            }
            exit(2);
        });
    }
    ~CheckApplication() override { setExceptionHandler(nullptr); }

    std::optional<QString> failure;
};

// A line of the report shows at most the start of a reading of megabytes.
QString shortened(const QString &text)
{
    constexpr qsizetype kShown = 1000;
    return text.size() <= kShown ? text : text.left(kShown) + QChar(0x2026);
}

void print(FILE *stream, const QString &text)
{
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

struct Listened {
    LineObserver seen;
    QJsonArray readings;
};

// One port at one rate for some seconds; each completed reading is judged as it comes.
std::optional<Listened> listen(CheckApplication &app, const CheckOptions &options, qint32 baud,
                               bool printReadings)
{
    Listened result;
    CommPort port(nullptr);
    port.setDeviceName(options.port);
    port.setUserBaudrate(baud);
    LineBuffer buffer;
    TextDecoder decoder;
    TimeStampCache stamps;
    QObject::connect(&port, &CommPort::RxChar, &port, [&](QObject *, int) {
        const QByteArray received = port.ReadText();
        result.seen.received(received);
        const std::optional<QString> reading = buffer.take(received, decoder.decode(received));
        if (!reading)
            return;
        const FormatSettings &settings = FormatSettings::current();
        const Judgement judged = judgeReading(*reading, settings);
        result.seen.completed(*reading, judged);
        const QString stamp = stamps(localNow(), settings);
        const QString number = formatNumber(judged.value, 3, Decimals::Exactly, settings);
        if (result.readings.size() < kReadingsInReport)
            result.readings.append(QJsonObject{{QStringLiteral("time"), stamp},
                                               {QStringLiteral("reading"), *reading},
                                               {QStringLiteral("cleaned"), judged.cleanedText},
                                               {QStringLiteral("number"), number},
                                               {QStringLiteral("compatible"), judged.compatible}});
        if (printReadings)
            print(stdout, QStringLiteral("%1  \"%2\"  ->  \"%3\"  %4  %5\n")
                              .arg(stamp, shortened(withControlNames(*reading)),
                                   shortened(withControlNames(judged.trimmed)), number,
                                   judged.compatible ? QStringLiteral("Programa Uyumludur.")
                                                     : QStringLiteral("uyumsuz")));
    });
    try {
        port.Open();
    } catch (const std::exception &error) {
        app.failure = QString::fromUtf8(error.what());
        return std::nullopt;
    }
    QTimer::singleShot(options.seconds * 1000, &app, [&app] { app.exit(0); });
    app.exec();
    if (port.Active())
        port.Close();
    if (app.failure)
        return std::nullopt;
    return result;
}

QJsonArray findingsJson(const QList<Finding> &findings)
{
    QJsonArray out;
    for (const Finding &f : findings)
        out.append(QJsonObject{{QStringLiteral("code"), f.code}, {QStringLiteral("text"), f.text}});
    return out;
}

QString findingsText(const QList<Finding> &findings)
{
    QString out = QStringLiteral("Tanı:\n");
    for (const Finding &f : findings)
        out += QStringLiteral("- ") + f.text + u'\n';
    return out;
}

int fail(const CheckApplication &app)
{
    print(stderr, QStringLiteral("Vezora: ") + app.failure.value_or(QString()) + u'\n');
    return 2;
}

int checkOne(CheckApplication &app, const CheckOptions &options)
{
    if (!options.json)
        print(stdout, QStringLiteral("%1 dinleniyor: %2 baud, %3 saniye.\n")
                          .arg(options.port)
                          .arg(options.baud)
                          .arg(options.seconds));
    const std::optional<Listened> heard = listen(app, options, options.baud, !options.json);
    if (!heard)
        return fail(app);
    const LineObserver &seen = heard->seen;
    const QList<Finding> findings = diagnose(seen, FormatSettings::current(), options.baud);
    const int status = seen.compatible > 0 ? 0 : 1;
    if (options.json) {
        const QJsonObject report{{QStringLiteral("port"), options.port},
                                 {QStringLiteral("baud"), options.baud},
                                 {QStringLiteral("seconds"), options.seconds},
                                 {QStringLiteral("bytes"), seen.bytes},
                                 {QStringLiteral("readingCount"), seen.readings},
                                 {QStringLiteral("compatibleCount"), seen.compatible},
                                 {QStringLiteral("compatible"), status == 0},
                                 {QStringLiteral("readings"), heard->readings},
                                 {QStringLiteral("diagnosis"), findingsJson(findings)}};
        print(stdout, QString::fromUtf8(QJsonDocument(report).toJson()));
        return status;
    }
    print(stdout, QStringLiteral("Özet: %1 bayt, %2 okuma, %3 uyumlu.\n")
                          .arg(seen.bytes)
                          .arg(seen.readings)
                          .arg(seen.compatible) +
                      findingsText(findings));
    return status;
}

// A rate reads as a scale's when what comes is text: printable, with digits in it.
double textShare(const LineObserver &seen)
{
    return seen.bytes == 0 ? 0 : 1.0 - double(seen.unprintable) / double(seen.bytes);
}

int scan(CheckApplication &app, const CheckOptions &options)
{
    QJsonArray rates;
    std::optional<qint32> best;
    std::optional<Listened> bestHeard;
    if (!options.json)
        print(stdout, QStringLiteral("%1: her hız %2 saniye dinleniyor.\n")
                          .arg(options.port)
                          .arg(options.seconds));
    for (const qint32 rate : kScanRates) {
        const std::optional<Listened> heard = listen(app, options, rate, false);
        if (!heard)
            return fail(app);
        const LineObserver &seen = heard->seen;
        const double share = textShare(seen);
        rates.append(QJsonObject{{QStringLiteral("baud"), rate},
                                 {QStringLiteral("bytes"), seen.bytes},
                                 {QStringLiteral("textShare"), share},
                                 {QStringLiteral("readingCount"), seen.readings},
                                 {QStringLiteral("compatibleCount"), seen.compatible}});
        if (!options.json)
            print(stdout, QStringLiteral("%1 baud: %2 bayt, yüzde %3 yazı, %4 okuma, %5 uyumlu\n")
                              .arg(rate, 6)
                              .arg(seen.bytes)
                              .arg(qRound(share * 100))
                              .arg(seen.readings)
                              .arg(seen.compatible));
        const bool better =
            !bestHeard || std::make_tuple(seen.compatible, share, seen.readings) >
                              std::make_tuple(bestHeard->seen.compatible,
                                              textShare(bestHeard->seen), bestHeard->seen.readings);
        if (seen.bytes > 0 && share >= 0.9 && better) {
            best = rate;
            bestHeard = heard;
        }
    }
    const int status = bestHeard && bestHeard->seen.compatible > 0 ? 0 : 1;
    const QList<Finding> findings =
        bestHeard ? diagnose(bestHeard->seen, FormatSettings::current(), *best)
                  : diagnose(LineObserver(), FormatSettings::current(), options.baud);
    if (options.json) {
        QJsonObject report{{QStringLiteral("port"), options.port},
                           {QStringLiteral("rates"), rates},
                           {QStringLiteral("compatible"), status == 0},
                           {QStringLiteral("diagnosis"), findingsJson(findings)}};
        if (best)
            report.insert(QStringLiteral("bestBaud"), *best);
        print(stdout, QString::fromUtf8(QJsonDocument(report).toJson()));
        return status;
    }
    print(stdout, (best ? QStringLiteral("Terazinin hızı: %1 baud.\n").arg(*best)
                        : QStringLiteral("Hiçbir hızda terazi yazısı gelmedi.\n")) +
                      findingsText(findings));
    return status;
}

} // namespace

int runCheck(int &argc, char **argv, const CheckOptions &options)
{
    CheckApplication app(argc, argv);
    return options.scan ? scan(app, options) : checkOne(app, options);
}
