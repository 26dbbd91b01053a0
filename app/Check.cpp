/*
 * Runs the windowless check. A console application listens to one port, either at the given rate
 * or at each rate from scanRates in turn, and feeds each received chunk through a ReadingPipeline.
 * What was heard is judged with diagnose or judgeScan and printed either as lines for a terminal
 * or as one JSON document on standard output. An error raised in a handler is kept in the
 * application's failure and ends the event loop with 2. A polled ending request ends the loop with
 * 0, the report is still printed, and the status becomes 128 plus endingRequest()'s value.
 */
#include "Check.h"

#include "CommPort.h"
#include "ConsoleText.h"
#include "DeviceName.h"
#include "Diagnosis.h"
#include "EndingRequests.h"
#include "ExceptionGuard.h"
#include "FormatSettings.h"
#include "Judgement.h"
#include "NumberText.h"
#include "PortName.h"
#include "RateScan.h"
#include "ReadingPipeline.h"
#include "ShownText.h"
#include "SystemAdvice.h"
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

// Only the first 10000 readings go into the JSON array; later ones still count in the pipeline and
// are still printed to the terminal.
constexpr qsizetype kReadingsInReport = 10000;

// An error that leaves a handler ends the check with its message, as the window's box would
// show it. A request to end (see EndingRequests.h) ends the listen; what was heard is still
// reported.
class CheckApplication : public QCoreApplication {
public:
    CheckApplication(int &argc, char **argv) : QCoreApplication(argc, argv)
    {
        // The handler keeps the message and leaves the event loop with status 2; the destructor
        // removes it so it does not outlive the application.
        setExceptionHandler([this](std::exception_ptr error) {
            failure = messageOf(error);
            exit(2);
        });
        connect(&m_signalWatch, &QTimer::timeout, this, [this] {
            if (endingRequest())
                exit(0);
        });
        // The ending request is polled every 50 ms, so a loop in progress ends within about that
        // time after one arrives.
        m_signalWatch.start(50);
    }
    ~CheckApplication() override { setExceptionHandler(nullptr); }

    std::optional<QString> failure;

private:
    QTimer m_signalWatch;
};

void print(FILE *stream, const QString &text)
{
    writeToTerminal(stream, text);
}

struct Listened {
    // The pipeline's counts, copied once the listen ends.
    LineObserver seen;
    // One JSON object per reading, up to kReadingsInReport.
    QJsonArray readings;
};

// Why a reading does not count, or counts as not compatible, for the operator.
QString notCountedWords(ReadingCount count)
{
    // Counted has no reason and gives an empty string. With no default case, a new enumerator
    // falls through to the same empty result.
    switch (count) {
    case ReadingCount::Counted:
        break;
    case ReadingCount::First:
        return QStringLiteral("ilk okuma, karara sayılmadı");
    case ReadingCount::Motion:
        return QStringLiteral("tartım sürerken, karara sayılmadı");
    case ReadingCount::JoinedEarly:
        return QStringLiteral("iki veri paketinin parçaları; karara sayılmadı");
    case ReadingCount::JoinedLate:
        return QStringLiteral("iki veri paketinin parçaları, bilgisayar geç okudu; karara "
                              "sayılmadı");
    case ReadingCount::JoinedByLine:
        return QStringLiteral("iki veri paketinin parçaları, hat toplu iletiyor; uyumsuz sayıldı");
    }
    return {};
}

// What a listed reading is, beside the window's verdict on its number.
QString judgedWords(const Judgement &judged, ReadingCount count)
{
    const QString window = judged.compatible ? compatibleText() : QStringLiteral("uyumsuz");
    return count == ReadingCount::Counted
               ? window
               : QStringLiteral("%1 (%2)").arg(window, notCountedWords(count));
}

QJsonObject readingJson(const QString &stamp, const HeardReading &heard, const QString &number,
                        ReadingCount count)
{
    const Judgement &judged = heard.judged;
    // windowCompatible is the window's judgement of the number alone; compatible also requires the
    // reading to count. A motion reading with a good number gives true and false, with "why"
    // added.
    QJsonObject out{
        {QStringLiteral("time"), stamp},
        {QStringLiteral("reading"), heard.reading},
        {QStringLiteral("cleaned"), judged.cleanedText},
        {QStringLiteral("number"), number},
        {QStringLiteral("windowCompatible"), judged.compatible},
        {QStringLiteral("compatible"), count == ReadingCount::Counted && judged.compatible},
        {QStringLiteral("counted"), isCounted(count)}};
    if (count != ReadingCount::Counted)
        out.insert(QStringLiteral("why"), reasonCode(count));
    return out;
}

// Opens the port at a rate; a failure is kept as the check's own and nothing is open.
bool open(CheckApplication &app, CommPort &port, const CheckOptions &options, qint32 baud)
{
    // A failure is stored in app.failure instead of thrown, and the caller turns it into the error
    // report through fail.
    port.setDeviceName(options.port);
    port.setUserBaudrate(baud);
    try {
        port.Open();
        return true;
    } catch (...) {
        app.failure = messageOf(std::current_exception());
        return false;
    }
}

// The open port for some seconds; each completed reading is judged as it comes.
std::optional<Listened> listen(CheckApplication &app, CommPort &port, const CheckOptions &options,
                               bool printReadings)
{
    Listened result;
    ReadingPipeline pipeline;
    TimeStampCache stamps;
    QObject::connect(&port, &CommPort::RxChar, &port, [&](QObject *, int) {
        const FormatSettings &settings = FormatSettings::current();
        // receive yields a reading only when one is complete; partial chunks return here.
        const std::optional<HeardReading> heard = pipeline.receive(port.ReadText(), settings);
        if (!heard)
            return;
        // Reaching the wanted count of steady readings ends the loop, but this reading is still
        // recorded and printed, because exit returns only after the handler.
        if (options.readings > 0 && pipeline.seen().steady >= options.readings)
            app.exit(0);
        // Once the report is full and nothing is printed, the stamp and number need not be built.
        const bool reported = result.readings.size() < kReadingsInReport;
        if (!reported && !printReadings)
            return;
        const Judgement &judged = heard->judged;
        const ReadingCount count = heard->count;
        const QString stamp = stamps(localNow(), settings);
        // Exactly three decimals, so every printed or stored number has the same form.
        const QString number = formatNumber(judged.value, 3, Decimals::Exactly, settings);
        if (reported)
            result.readings.append(readingJson(stamp, *heard, number, count));
        if (printReadings)
            print(stdout, QStringLiteral("%1  \"%2\"  ->  \"%3\"  %4  %5\n")
                              .arg(stamp, shownPart(heard->reading, kShownCharacters),
                                   shownPart(judged.trimmed, kShownCharacters), number,
                                   judgedWords(judged, count)));
    });
    QTimer request;
    if (options.send) {
        // With a request given, it is sent once at once and then every `every` seconds, for
        // example every 500 ms for 0.5. A write error goes through guarded instead of leaving the
        // timer slot.
        QObject::connect(&request, &QTimer::timeout, &port,
                         [&] { guarded([&] { port.WriteText(*options.send); }); });
        request.start(int(options.every * 1000));
        guarded([&] { port.WriteText(*options.send); });
    }
    // The listen deadline: 5 seconds becomes 5000 ms, rounded to whole milliseconds.
    QTimer::singleShot(qRound(options.seconds * 1000), &app, [&app] { app.exit(0); });
    // The loop is not entered when a failure or an ending request is already pending, so the
    // deadline timer alone does not delay the report.
    if (!app.failure && !endingRequest())
        app.exec();
    request.stop();
    if (port.Active())
        port.Close();
    // On failure, what was heard is dropped and the caller reports only the error.
    if (app.failure)
        return std::nullopt;
    result.seen = pipeline.seen();
    return result;
}

QJsonArray findingsJson(const QList<Finding> &findings)
{
    QJsonArray out;
    for (const Finding &f : findings)
        out.append(QJsonObject{{QStringLiteral("code"), f.code}, {QStringLiteral("text"), f.text}});
    return out;
}

QString reportText(const Diagnosis &diagnosis)
{
    QString out =
        QStringLiteral("Sonuç: ") + verdictText(diagnosis.verdict) + QStringLiteral("\nTanı:\n");
    for (const Finding &f : diagnosis.findings)
        out += QStringLiteral("- ") + f.text + u'\n';
    return out;
}

QJsonObject countsJson(const LineObserver &seen)
{
    return {{QStringLiteral("bytes"), seen.bytes},
            {QStringLiteral("chunks"), seen.chunks},
            {QStringLiteral("longChunks"), seen.longChunks},
            {QStringLiteral("lineBatches"), seen.lineBatches()},
            {QStringLiteral("readingCount"), seen.readings},
            {QStringLiteral("firstReading"),
             QJsonObject{{QStringLiteral("reading"), seen.firstReading},
                         {QStringLiteral("compatible"), seen.firstCompatible}}},
            {QStringLiteral("motionCount"), seen.motion},
            {QStringLiteral("steadyCount"), seen.steady},
            {QStringLiteral("joinedLateCount"), seen.joinedLate},
            {QStringLiteral("compatibleCount"), seen.steadyCompatible}};
}

void addVerdict(QJsonObject &report, const Diagnosis &diagnosis)
{
    report.insert(QStringLiteral("verdict"), verdictCode(diagnosis.verdict));
    // compatible is true only for Verdict::Compatible; partial and undecided verdicts give false.
    report.insert(QStringLiteral("compatible"), diagnosis.verdict == Verdict::Compatible);
    report.insert(QStringLiteral("diagnosis"), findingsJson(diagnosis.findings));
}

// The error box's message on standard error; a script reading JSON gets it there too.
int fail(const CheckApplication &app, const CheckOptions &options)
{
    // The JSON error object and the standard error line carry the same message; an empty one when
    // no failure was kept.
    const QString message = app.failure.value_or(QString());
    if (options.json)
        print(stdout,
              QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("port"), options.port},
                                                          {QStringLiteral("error"), message}})
                                    .toJson()));
    print(stderr, QStringLiteral("Vezora: ") + message + u'\n');
    return 2;
}

// After the report: a signal's conventional status, or the verdict's.
int statusAfter(Verdict verdict)
{
    // An ending request takes precedence over the verdict's own status.
    return endingRequest() ? 128 + endingRequest() : exitStatusOf(verdict);
}

int checkOne(CheckApplication &app, const CheckOptions &options)
{
    CommPort port(nullptr);
    // Nothing opens the port again in this process: the line settles while it ends.
    port.setCloseSettleMs(0);
    if (!open(app, port, options, options.baud))
        return fail(app, options);
    if (!options.json)
        print(stdout, QStringLiteral("%1 dinleniyor: %2 baud, %3 saniye.\n")
                          .arg(options.port)
                          .arg(options.baud)
                          .arg(options.seconds));
    const std::optional<Listened> heard = listen(app, port, options, !options.json);
    if (!heard)
        return fail(app, options);
    const LineObserver &seen = heard->seen;
    // The line context is taken from the device path and the requested rate, and weighs the
    // counts.
    const Diagnosis diagnosis =
        diagnose(seen, lineContextFor(devicePath(options.port), options.baud));
    if (options.json) {
        QJsonObject report = countsJson(seen);
        report.insert(QStringLiteral("port"), options.port);
        report.insert(QStringLiteral("baud"), options.baud);
        report.insert(QStringLiteral("seconds"), options.seconds);
        report.insert(QStringLiteral("readings"), heard->readings);
        addVerdict(report, diagnosis);
        print(stdout, QString::fromUtf8(QJsonDocument(report).toJson()));
    } else {
        print(stdout, summaryOf(seen) + u'\n' + reportText(diagnosis));
    }
    return statusAfter(diagnosis.verdict);
}

int scan(CheckApplication &app, const CheckOptions &options)
{
    QJsonArray rates;
    QList<RateHeard> heard;
    if (!options.json)
        print(stdout, QStringLiteral("%1: her baud hızı %2 saniye dinleniyor.\n")
                          .arg(options.port)
                          .arg(options.seconds));
    const QList<qint32> toScan = scanRates();
    const QString device = devicePath(options.port);
    const bool virtualPort = isPseudoTerminal(device);
    for (const qint32 rate : toScan) {
        CommPort port(nullptr);
        // The next rate opens the port again at once; only a real line needs to settle first.
        if (rate == toScan.last() || virtualPort)
            port.setCloseSettleMs(0);
        // A failure at any rate ends the whole scan with the error, and the rates already heard
        // are not reported.
        if (!open(app, port, options, rate))
            return fail(app, options);
        const std::optional<Listened> listened = listen(app, port, options, false);
        if (!listened)
            return fail(app, options);
        const LineObserver &seen = listened->seen;
        heard.append({rate, seen});
        const double share = readableShare(seen);
        rates.append(QJsonObject{{QStringLiteral("baud"), rate},
                                 {QStringLiteral("bytes"), seen.bytes},
                                 {QStringLiteral("textShare"), share},
                                 {QStringLiteral("readingCount"), seen.readings},
                                 {QStringLiteral("compatibleCount"), seen.steadyCompatible}});
        if (!options.json)
            print(stdout,
                  QStringLiteral("%1 baud: %2 bayt, okunabilir karakter yüzde %3, %4 okuma, %5 "
                                 "uyumlu\n")
                      .arg(rate, 6)
                      .arg(seen.bytes)
                      .arg(qRound(share * 100))
                      .arg(seen.readings)
                      .arg(seen.steadyCompatible));
        // An ending request stops after the current rate; the rates heard so far are still judged
        // and reported.
        if (endingRequest())
            break;
    }
    // The rate asked for on the command line goes into the context, even though the port was
    // opened at each scanned rate.
    const ScanResult result = judgeScan(heard, lineContextFor(device, options.baud));
    if (options.json) {
        QJsonObject report{{QStringLiteral("port"), options.port},
                           {QStringLiteral("rates"), rates}};
        // bestBaud is left out when the scan found no best rate.
        if (result.best)
            report.insert(QStringLiteral("bestBaud"), *result.best);
        addVerdict(report, result.diagnosis);
        print(stdout, QString::fromUtf8(QJsonDocument(report).toJson()));
    } else {
        const QString head = scanHeadline(result) + u'\n';
        print(stdout, head + summaryOf(result.seen) + u'\n' + reportText(result.diagnosis));
    }
    return statusAfter(result.diagnosis.verdict);
}

} // namespace

int runCheck(int &argc, char **argv, const CheckOptions &options)
{
    // Before the toolkit starts, the slowest part: a signal from then on still gets a report.
    watchEndingRequests();
    CheckApplication app(argc, argv);
    const int status = options.scan ? scan(app, options) : checkOne(app, options);
    // Called after the report is printed, so the output is complete before the signal is answered.
    endingRequestAnswered();
    return status;
}
