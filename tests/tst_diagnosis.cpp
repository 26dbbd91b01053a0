// The diagnosis fed with what the simulator's indicators put on a line, at each pace and
// character format, from a random moment in the stream; and every piece of advice followed
// until the scale is compatible.
#include "Diagnosis.h"
#include "FormatSettings.h"
#include "RateScan.h"
#include "ReadingPipeline.h"
#include "ScaleFormats.h"
#include "ScaleSetup.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

constexpr double kListenSeconds = 6;

struct Line {
    QString format;
    QString pace = QStringLiteral("byte");
    QString parity = QStringLiteral("8N1");
    double weight = 1.234;
    double changeEvery = 0;
    std::optional<double> rate;
    int receiverBaud = 9600;
    int scaleBaud = 9600;
    bool decimalComma = true;
};

quint32 seed()
{
    static const quint32 value = [] {
        bool ok = false;
        const quint32 given = qEnvironmentVariable("VEZORA_SEED").toUInt(&ok);
        const quint32 chosen = ok ? given : QRandomGenerator::global()->generate();
        qInfo("Seed %u (VEZORA_SEED=%u repeats this run)", chosen, chosen);
        return chosen;
    }();
    return value;
}

FormatSettings settingsWith(bool decimalComma)
{
    return FormatSettings::fromLocale(decimalComma
                                          ? QLocale(QLocale::Turkish, QLocale::Turkey)
                                          : QLocale(QLocale::English, QLocale::UnitedStates));
}

ScaleSetup setupOf(const Line &line)
{
    ScaleSetup setup;
    setup.format = scaleFormat(line.format);
    setup.weight = line.weight;
    setup.changeEvery = line.changeEvery;
    setup.framesPerSecond = line.rate;
    setup.baud = line.scaleBaud;
    setup.parity = *parityFrom(line.parity);
    setup.pace = *paceFrom(line.pace);
    return setup;
}

// The system's own words, as the io layer gives them; here marks to find in the advice.
const QString kLatencyAdvice = QStringLiteral("<latency timer to 1 ms>");
const QString kDecimalAdvice = QStringLiteral("<decimal mark to comma>");

LineContext contextOf(const Line &line)
{
    return {settingsWith(line.decimalComma), line.receiverBaud, kLatencyAdvice, kDecimalAdvice, {}};
}

// A busy computer reads late now and then: what came meanwhile, up to some 40 ms of a
// 9600-baud line, arrives in one read.
QList<QByteArray> readLate(const QList<QByteArray> &chunks, QRandomGenerator &random,
                           double lateShare)
{
    QList<QByteArray> out;
    for (qsizetype i = 0; i < chunks.size();) {
        QByteArray read = chunks[i++];
        if (random.bounded(1.0) < lateShare)
            for (const int bytes = 2 + random.bounded(40);
                 read.size() < bytes && i < chunks.size();)
                read += chunks[i++];
        out << read;
    }
    return out;
}

// The port opens at a random moment: anywhere in a frame, or between two.
Diagnosis listenTo(const ScaleSetup &setup, const Line &line, QRandomGenerator &random,
                   double lateShare = 0)
{
    const double from = 0.5 + random.bounded(2.0);
    const double phase = random.bounded(setup.pace.latencyMs / 1000);
    ReadingPipeline pipeline;
    const LineContext context = contextOf(line);
    const QList<QByteArray> chunks =
        heardBetween(setup, from, from + kListenSeconds, line.receiverBaud, phase);
    for (const QByteArray &chunk : readLate(chunks, random, lateShare))
        pipeline.receive(chunk, context.settings);
    return diagnose(pipeline.seen(), context);
}

QStringList codesOf(const Diagnosis &diagnosis)
{
    QStringList codes;
    for (const Finding &f : diagnosis.findings)
        codes << f.code;
    // Whether the first reading was a frame's tail depends on where the port opened, and
    // whether cut pieces happened to read as a weight on where the cuts fell.
    codes.removeAll(QStringLiteral("first-reading"));
    codes.removeAll(QStringLiteral("wrong-weight-shown"));
    return codes;
}

QString described(const Diagnosis &diagnosis)
{
    QString out = verdictCode(diagnosis.verdict);
    for (const Finding &f : diagnosis.findings)
        out += QStringLiteral("\n  ") + f.code + QStringLiteral(": ") + f.text;
    return out;
}

// What the operator changes when the diagnosis says so: on the indicator, the adapter, the
// port's rate or the desktop's regional settings.
bool follow(const QString &code, ScaleSetup &setup, Line &line)
{
    IndicatorSettings &s = setup.settings;
    // No menu drops a fixed protocol's fields: the advice is to pick another output.
    if (setup.format->fixed &&
        (code == u"letters-left" || code == u"upper-case-unit" || code == u"modbus")) {
        setup.format = scaleFormat(QStringLiteral("plain"));
        return true;
    }
    if (code == u"letters-left")
        s.status = false;
    else if (code == u"punctuation")
        s.separator = false;
    else if (code == u"empty-readings")
        s.trailer = false;
    else if (code == u"check-byte")
        s.checksum = false;
    else if (code == u"weight-and-tare" || code == u"zero-in-block")
        s.tare = false;
    else if (code == u"upper-case-unit" || code == u"pound-unit" || code == u"other-unit")
        s.unit = QByteArray("kg");
    else if (code == u"lf-only" || code == u"no-terminator")
        s.end = QByteArray("\r\n");
    else if (code == u"seven-bit-parity")
        setup.parity = Parity::None8;
    else if (code == u"batched")
        setup.pace = setup.pace.kind == Pace::Usb ? Pace{Pace::Usb, 1} : Pace{Pace::Byte};
    else if (code == u"wrong-baud")
        line.receiverBaud = setup.baud;
    else if (code == u"decimal-mark")
        line.decimalComma = true;
    else if (code == u"negative" || code == u"zero")
        setup.weight = 1.234;
    else
        return false;
    return true;
}

} // namespace

class DiagnosisTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { seed(); }
    void judgesWhatTheLineBrings_data();
    void judgesWhatTheLineBrings();
    void followingTheAdviceMakesTheScaleCompatible_data();
    void followingTheAdviceMakesTheScaleCompatible();
    void adviceNamesTheFix_data();
    void adviceNamesTheFix();
    void lateReadsDoNotChangeTheVerdict_data();
    void lateReadsDoNotChangeTheVerdict();
    void tooFewReadingsDecideNothing_data();
    void tooFewReadingsDecideNothing();
    void readsTheDelivery_data();
    void readsTheDelivery();
    void scanNamesTheRate_data();
    void scanNamesTheRate();
    void replaysAListAsItWasSaved_data();
    void replaysAListAsItWasSaved();
};

namespace {

void addLines()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QStringList>("codes");
}

void row(const char *name, const Line &line, const char *verdict, const QStringList &codes)
{
    QTest::newRow(name) << line << QString::fromLatin1(verdict) << codes;
}

Line line(const char *format, const char *pace = "byte", const char *parity = "8N1")
{
    Line l;
    l.format = QString::fromLatin1(format);
    l.pace = QString::fromLatin1(pace);
    l.parity = QString::fromLatin1(parity);
    // The print-on-demand formats come slowly; the operator presses PRINT now and then.
    if (l.format == u"print" || l.format == u"upper-kg")
        l.rate = 2;
    return l;
}

} // namespace

Q_DECLARE_METATYPE(Line)

void DiagnosisTest::judgesWhatTheLineBrings_data()
{
    addLines();
    const QStringList batched{"batched"};
    // Read one byte at a time, as a motherboard's UART hands them over.
    row("st-gs byte", line("st-gs"), "not-compatible", {"letters-left"});
    row("dini byte", line("dini"), "not-compatible", {"letters-left", "punctuation"});
    row("mt-sics byte", line("mt-sics"), "compatible", {"compatible"});
    row("ohaus byte", line("ohaus"), "partly", {"partly", "empty-readings"});
    row("rinstrum byte", line("rinstrum"), "not-compatible", {"letters-left"});
    row("toledo byte", line("toledo"), "not-compatible",
        {"letters-left", "check-byte", "weight-and-tare"});
    row("print byte", line("print"), "partly", {"partly", "zero-in-block"});
    row("upper-kg byte", line("upper-kg"), "not-compatible", {"upper-case-unit", "letters-left"});
    row("lb byte", line("lb"), "not-compatible", {"pound-unit", "letters-left", "punctuation"});
    row("lf-only byte", line("lf-only"), "not-compatible", {"lf-only"});
    // A USB adapter's latency timer hands over about 16 bytes at a time.
    // Now and then the adapter cuts a frame just before its number, and that reading is a
    // whole weight: partly or not at all, as the cuts fall.
    row("st-gs usb", line("st-gs", "usb"), "partly|not-compatible", batched);
    row("dini usb", line("dini", "usb"), "not-compatible", batched);
    row("mt-sics usb", line("mt-sics", "usb"), "partly", {"partly", "batched"});
    row("ohaus usb", line("ohaus", "usb"), "partly", {"partly", "batched"});
    row("rinstrum usb", line("rinstrum", "usb"), "not-compatible", batched);
    row("toledo usb", line("toledo", "usb"), "not-compatible", {"batched", "check-byte"});
    row("print usb", line("print", "usb"), "not-compatible", batched);
    row("upper-kg usb", line("upper-kg", "usb"), "not-compatible", {"upper-case-unit", "batched"});
    row("lb usb", line("lb", "usb"), "not-compatible", {"pound-unit", "batched"});
    row("lf-only usb", line("lf-only", "usb"), "not-compatible", {"lf-only"});
    // A converter or network bridge that hands over whole lines.
    row("st-gs line", line("st-gs", "line"), "not-compatible", batched);
    row("dini line", line("dini", "line"), "not-compatible", batched);
    row("mt-sics line", line("mt-sics", "line"), "not-compatible", batched);
    row("ohaus line", line("ohaus", "line"), "not-compatible", batched);
    row("rinstrum line", line("rinstrum", "line"), "not-compatible", batched);
    row("toledo line", line("toledo", "line"), "not-compatible", {"batched", "check-byte"});
    row("print line", line("print", "line"), "not-compatible", batched);
    row("upper-kg line", line("upper-kg", "line"), "not-compatible",
        {"upper-case-unit", "batched"});
    row("lb line", line("lb", "line"), "not-compatible", {"pound-unit", "batched"});
    row("lf-only line", line("lf-only", "line"), "not-compatible", {"lf-only"});
    // Seven data bits and a parity bit, at the right rate, whatever the pace.
    for (const char *format : {"st-gs", "mt-sics", "rinstrum", "toledo", "print", "lf-only"})
        for (const char *pace : {"byte", "usb", "line"})
            for (const char *parity : {"7E1", "7O1"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(format, pace, parity)))
                    << line(format, pace, parity) << QStringLiteral("not-compatible")
                    << QStringList{"seven-bit-parity"};
    Line fast = line("mt-sics");
    fast.scaleBaud = 19200;
    row("scale at 19200 read at 9600", fast, "not-compatible", {"wrong-baud"});
    Line slow = line("st-gs", "usb");
    slow.scaleBaud = 4800;
    row("scale at 4800 read at 9600 through usb", slow, "not-compatible", {"wrong-baud"});
    Line point = line("mt-sics");
    point.decimalComma = false;
    row("a point for decimals", point, "not-compatible", {"decimal-mark"});
    Line empty = line("mt-sics");
    empty.weight = 0;
    row("empty pan", empty, "not-compatible", {"zero"});
    Line negative = line("mt-sics");
    negative.weight = -1.5;
    row("negative", negative, "not-compatible", {"negative"});
    // A load put on now and then: the frames of the change say "S D" and are not judged.
    Line changing = line("mt-sics");
    changing.changeEvery = 2;
    row("weight changing", changing, "compatible", {"compatible", "motion"});
    Line changingOhaus = line("ohaus");
    changingOhaus.changeEvery = 2;
    row("ohaus while the weight changes", changingOhaus, "partly",
        {"partly", "empty-readings", "motion"});
    Line silent = line("print");
    silent.rate = 1.0 / 3600;
    row("on demand, not asked", silent, "undecided", {"no-data"});
    // Outputs whose every frame the rules accept, framing bytes and all.
    row("plain byte", line("plain"), "compatible", {"compatible"});
    row("stx-cr byte", line("stx-cr"), "compatible", {"compatible"});
    row("framed byte", line("framed"), "compatible", {"compatible"});
    row("framed usb", line("framed", "usb"), "partly|not-compatible", batched);
    // Units and protocols no rule cleans.
    row("grams byte", line("grams"), "not-compatible", {"other-unit"});
    row("rice-lake byte", line("rice-lake"), "not-compatible", {"upper-case-unit"});
    row("modbus-rtu byte", line("modbus-rtu"), "not-compatible", {"modbus"});
    row("modbus-ascii byte 7E1", line("modbus-ascii", "byte", "7E1"), "not-compatible", {"modbus"});
    row("modbus-ascii usb", line("modbus-ascii", "usb"), "not-compatible", {"modbus"});
}

void DiagnosisTest::judgesWhatTheLineBrings()
{
    QFETCH(Line, line);
    QFETCH(QString, verdict);
    QFETCH(QStringList, codes);
    QRandomGenerator random(seed() ^ qHash(QByteArrayView(QTest::currentDataTag()), 0));
    ScaleSetup setup = setupOf(line);
    // The silent scale's single press falls before anyone listens.
    if (line.rate && *line.rate < 0.01)
        setup.framesPerSecond = 1.0 / 3600;
    const Diagnosis diagnosis = listenTo(setup, line, random);
    const QString said = described(diagnosis);
    QVERIFY2(verdict.split(u'|').contains(verdictCode(diagnosis.verdict)), qPrintable(said));
    QStringList found = codesOf(diagnosis);
    found.removeAll(QStringLiteral("partly"));
    QStringList expected = codes;
    expected.removeAll(QStringLiteral("partly"));
    QVERIFY2(found == expected, qPrintable(said));
}

void DiagnosisTest::followingTheAdviceMakesTheScaleCompatible_data()
{
    judgesWhatTheLineBrings_data();
}

// The operator does what the diagnosis says, listens again, and so on: every piece of
// advice leads to a compatible scale, and none leaves the scale where it was.
void DiagnosisTest::followingTheAdviceMakesTheScaleCompatible()
{
    QFETCH(Line, line);
    QFETCH(QString, verdict);
    if (verdict == u"compatible")
        QSKIP("already compatible");
    if (line.rate && *line.rate < 0.01)
        QSKIP("an indicator that waits to be asked is followed through the check's --send");
    QRandomGenerator random(seed() ^ qHash(QByteArrayView(QTest::currentDataTag()), 0) ^ 1);
    ScaleSetup setup = setupOf(line);
    QStringList followed;
    for (int round = 0; round < 6; ++round) {
        const Diagnosis diagnosis = listenTo(setup, line, random);
        if (diagnosis.verdict == Verdict::Compatible)
            return;
        bool changed = false;
        for (const Finding &f : diagnosis.findings)
            if (follow(f.code, setup, line)) {
                changed = true;
                followed << f.code;
            }
        QVERIFY2(changed, qPrintable(QStringLiteral("no advice to follow after %1:\n%2")
                                         .arg(followed.join(u' '), described(diagnosis))));
    }
    QFAIL(qPrintable(QStringLiteral("still not compatible after %1").arg(followed.join(u' '))));
}

void DiagnosisTest::adviceNamesTheFix_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("words"); // patterns, each found in that finding's advice
    QTest::addColumn<QStringList>("notWords");
    QTest::newRow("7E1") << line("mt-sics", "byte", "7E1") << "seven-bit-parity"
                         << QStringList{"7E1", "çift", "8N1"} << QStringList{"7O1"};
    QTest::newRow("7O1") << line("mt-sics", "byte", "7O1") << "seven-bit-parity"
                         << QStringList{"7O1", "tek", "8N1"} << QStringList{"7E1"};
    QTest::newRow("latency timer")
        << line("mt-sics", "usb") << "batched"
        << QStringList{"latency timer", QRegularExpression::escape(kLatencyAdvice),
                       "ortalama \\d+,\\d bayt"}
        << QStringList{"kök olarak"};
    Line point = line("mt-sics");
    point.decimalComma = false;
    QTest::newRow("decimal mark") << point << "decimal-mark"
                                  << QStringList{QRegularExpression::escape(kDecimalAdvice)}
                                  << QStringList{"Bölge ayarlarında"};
    QTest::newRow("grams") << line("grams") << "other-unit" << QStringList{"\"g\"", "kg"}
                           << QStringList{};
    QTest::newRow("pounds") << line("lb") << "pound-unit" << QStringList{"\"lb\""} << QStringList{};
    QTest::newRow("Rice Lake's K and G")
        << line("rice-lake") << "upper-case-unit" << QStringList{"\"G\" brüt", "başka bir çıktı"}
        << QStringList{};
    QTest::newRow("Modbus RTU") << line("modbus-rtu") << "modbus"
                                << QStringList{"Modbus RTU", "Baud hızı doğru"} << QStringList{};
    QTest::newRow("Modbus ASCII") << line("modbus-ascii", "byte", "7E1") << "modbus"
                                  << QStringList{"Modbus ASCII"} << QStringList{};
    QTest::newRow("status fields, fixed or not")
        << line("st-gs") << "letters-left" << QStringList{"\"T\"", "besleyemez"} << QStringList{};
    QTest::newRow("a truck scale is no pan")
        << line("print") << "zero-in-block" << QStringList{"darayı"} << QStringList{"kefe"};
}

// The words that name the fix: a finding's code can be right while its advice names the
// wrong setting.
void DiagnosisTest::adviceNamesTheFix()
{
    QFETCH(Line, line);
    QFETCH(QString, code);
    QFETCH(QStringList, words);
    QFETCH(QStringList, notWords);
    QRandomGenerator random(seed() ^ qHash(QByteArrayView(QTest::currentDataTag()), 0));
    const Diagnosis diagnosis = listenTo(setupOf(line), line, random);
    const QString said = described(diagnosis);
    const auto finding = std::find_if(diagnosis.findings.cbegin(), diagnosis.findings.cend(),
                                      [&](const Finding &f) { return f.code == code; });
    QVERIFY2(finding != diagnosis.findings.cend(), qPrintable(said));
    for (const QString &word : words)
        QVERIFY2(finding->text.contains(QRegularExpression(word)),
                 qPrintable(word + QStringLiteral(": ") + said));
    for (const QString &word : notWords)
        QVERIFY2(!finding->text.contains(word, Qt::CaseInsensitive),
                 qPrintable(word + QStringLiteral(": ") + said));
}

void DiagnosisTest::lateReadsDoNotChangeTheVerdict_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("code"); // among the findings every time
    for (const char *format : {"plain", "stx-cr", "mt-sics", "framed"})
        QTest::newRow(format) << line(format) << "compatible"
                              << "compatible";
    QTest::newRow("st-gs") << line("st-gs") << "not-compatible"
                           << "letters-left";
    QTest::newRow("ohaus") << line("ohaus") << "partly"
                           << "empty-readings";
    // A line that batches stays a fault of the set-up, however late this computer reads.
    QTest::newRow("mt-sics usb") << line("mt-sics", "usb") << "partly|not-compatible"
                                 << "batched";
    QTest::newRow("st-gs line") << line("st-gs", "line") << "not-compatible"
                                << "batched";
}

// A busy computer hands the bytes of a byte-by-byte line over late, several at once, at any
// moment: the scale is the same, so the verdict is too.
void DiagnosisTest::lateReadsDoNotChangeTheVerdict()
{
    QFETCH(Line, line);
    QFETCH(QString, verdict);
    QFETCH(QString, code);
    QRandomGenerator random(seed() ^ qHash(QByteArrayView(QTest::currentDataTag()), 0));
    const ScaleSetup setup = setupOf(line);
    // Up to a late read every fifty bytes: more is a computer too busy to listen at all.
    for (const double lateShare : {0.0, 0.002, 0.01, 0.02}) {
        for (int run = 0; run < 5; ++run) {
            const Diagnosis diagnosis = listenTo(setup, line, random, lateShare);
            const QString said = QStringLiteral("late share %1, run %2: %3")
                                     .arg(lateShare)
                                     .arg(run)
                                     .arg(described(diagnosis));
            QVERIFY2(verdict.split(u'|').contains(verdictCode(diagnosis.verdict)),
                     qPrintable(said));
            QVERIFY2(codesOf(diagnosis).contains(code), qPrintable(said));
            QVERIFY2(!codesOf(diagnosis).contains(QStringLiteral("joined")), qPrintable(said));
        }
    }
}

void DiagnosisTest::tooFewReadingsDecideNothing_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<qint64>("counted");
    QTest::newRow("nothing") << QList<QByteArray>{} << "undecided" << qint64(0);
    QTest::newRow("the first reading only")
        << QList<QByteArray>{"S S      1.234 kg\r\n"} << "undecided" << qint64(0);
    QTest::newRow("one steady reading after the first")
        << QList<QByteArray>{"S S      1.234 kg", "\r\n", "S S      1.234 kg", "\r\n"}
        << "undecided" << qint64(1);
    QTest::newRow("two not compatible")
        << QList<QByteArray>{"ST,GS,1.234kg", "\r", "ST,GS,1.234kg", "\r", "ST,GS,1.234kg", "\r"}
        << "undecided" << qint64(2);
    QTest::newRow("three steady readings")
        << QList<QByteArray>{"1.234kg", "\r", "1.234kg", "\r", "1.234kg", "\r", "1.234kg", "\r"}
        << "compatible" << qint64(3);
    // Bytes that can never make a reading tell enough without one.
    QTest::newRow("lines that never end")
        << QList<QByteArray>{QByteArray("   1.234\n").repeated(10)} << "not-compatible"
        << qint64(0);
}

// "Compatible" takes three counted readings; fewer, or none, is no verdict on the scale.
void DiagnosisTest::tooFewReadingsDecideNothing()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, verdict);
    QFETCH(qint64, counted);
    ReadingPipeline pipeline;
    const LineContext context = contextOf(Line());
    for (const QByteArray &chunk : chunks)
        pipeline.receive(chunk, context.settings);
    const Diagnosis diagnosis = diagnose(pipeline.seen(), context);
    QCOMPARE(verdictCode(diagnosis.verdict), verdict);
    QCOMPARE(pipeline.seen().steady, counted);
    QCOMPARE(exitStatusOf(diagnosis.verdict), verdict == u"undecided"    ? 4
                                              : verdict == u"compatible" ? 0
                                                                         : 1);
    if (verdict == u"undecided" && !chunks.isEmpty())
        QVERIFY2(codesOf(diagnosis).contains(QStringLiteral("too-few")),
                 qPrintable(described(diagnosis)));
}

void DiagnosisTest::readsTheDelivery_data()
{
    QTest::addColumn<QString>("pace");
    QTest::addColumn<int>("baud");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("fewest");
    QTest::addColumn<int>("most");
    QTest::newRow("byte") << "byte" << 9600 << 40.0 << 1 << 1;
    // 16 ms of a 9600-baud line is 15 or 16 bytes.
    QTest::newRow("usb 16 ms") << "usb" << 9600 << 40.0 << 15 << 16;
    QTest::newRow("usb 1 ms") << "usb=1" << 9600 << 40.0 << 1 << 1;
    // A busy 115200-baud line fills a packet before the timer fires.
    QTest::newRow("usb at 115200") << "usb" << 115200 << 1000.0 << 62 << 62;
    QTest::newRow("line") << "line" << 9600 << 40.0 << 19 << 19;
}

// The chunks are the stream, cut where the line's delivery cuts it.
void DiagnosisTest::readsTheDelivery()
{
    QFETCH(QString, pace);
    QFETCH(int, baud);
    QFETCH(double, rate);
    QFETCH(int, fewest);
    QFETCH(int, most);
    Line l = line("mt-sics", qPrintable(pace));
    l.scaleBaud = l.receiverBaud = baud;
    l.rate = rate;
    const ScaleSetup setup = setupOf(l);
    QByteArray joined;
    qsizetype largest = 0;
    for (const QByteArray &chunk : heardBetween(setup, 0, 1, baud, 0.0005)) {
        joined += chunk;
        largest = std::max(largest, chunk.size());
    }
    QVERIFY2(largest >= fewest && largest <= most, qPrintable(QString::number(largest)));
    const QByteArray frame = setup.frameAt(0);
    QVERIFY(joined.size() > frame.size() * 20);
    QVERIFY(frame.repeated(joined.size() / frame.size() + 1).startsWith(joined));
}

void DiagnosisTest::scanNamesTheRate_data()
{
    QTest::addColumn<Line>("line");
    QTest::addColumn<int>("best");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("firstCode");
    Line at4800 = line("st-gs", "usb");
    at4800.scaleBaud = 4800;
    QTest::newRow("4800") << at4800 << 4800 << true << "batched";
    // Garbage at every rate tried: never "no data".
    Line at14400 = line("mt-sics");
    at14400.scaleBaud = 14400;
    QTest::newRow("14400, not in the list") << at14400 << 0 << false << "unknown-baud";
    Line sevenBit = line("mt-sics", "byte", "7E1");
    sevenBit.scaleBaud = 19200;
    QTest::newRow("7E1 at 19200") << sevenBit << 19200 << true << "seven-bit-parity";
    Line silent = line("print");
    silent.rate = 1.0 / 3600;
    QTest::newRow("nothing at any rate") << silent << -1 << false << "no-data";
    // Binary, yet a reply with a valid CRC comes at one rate only: that rate, and why.
    QTest::newRow("Modbus RTU at 9600") << line("modbus-rtu") << 9600 << true << "modbus";
}

// Each rate listened to for a second, as `Vezora --check --scan --seconds 1` does.
void DiagnosisTest::scanNamesTheRate()
{
    QFETCH(Line, line);
    QFETCH(int, best);
    QFETCH(bool, readable);
    QFETCH(QString, firstCode);
    QRandomGenerator random(seed() ^ qHash(QByteArrayView(QTest::currentDataTag()), 0));
    const ScaleSetup setup = setupOf(line);
    const FormatSettings settings = settingsWith(true);
    QList<RateHeard> heard;
    double at = 0.5 + random.bounded(1.0);
    for (const qint32 rate : scanRates()) {
        ReadingPipeline pipeline;
        for (const QByteArray &chunk : heardBetween(setup, at, at + 1, rate))
            pipeline.receive(chunk, settings);
        heard.append({rate, pipeline.seen()});
        at += 1.1;
    }
    const ScanResult result = judgeScan(heard, contextOf(line));
    const QString said = described(result.diagnosis);
    if (best > 0)
        QCOMPARE(result.best.value_or(-1), best);
    else
        QCOMPARE(result.best.has_value(), best == 0);
    QCOMPARE(result.readable, readable);
    QVERIFY2(result.diagnosis.findings.value(0).code == firstCode, qPrintable(said));
}

void DiagnosisTest::replaysAListAsItWasSaved_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<QByteArray>>("frames");
    // Letters of code page 1254 in the readings: bytes that are not UTF-8.
    const QList<QByteArray> turkish = {"S S 1.234 kg \xDD\xFE\xF0\r\n", "\x02 2.5\xFDkg\r"};
    QTest::newRow("saved on Linux")
        << QByteArray("GELEN VER\xC4\xB0 YOK !\r\nPort A\xC3\xA7\xC4\xB1ld\xC4\xB1.\r\n"
                      "S S 1.234 kg \xDD\xFE\xF0\r\n - 12.12.2026 10:00:01\r\n"
                      "\x02 2.5\xFDkg\r - 12.12.2026 10:00:02\r\nPort Kapand\xC4\xB1.\r\n")
        << turkish;
    QTest::newRow("saved on a Turkish Windows")
        << QByteArray("GELEN VER\xDD YOK !\r\nPort A\xE7\xFDld\xFD.\r\n"
                      "S S 1.234 kg \xDD\xFE\xF0\r\n - 12.12.2026 10:00:01\r\n"
                      "\x02 2.5\xFDkg\r - 12.12.2026 10:00:02\r\nPort Kapand\xFD.\r\n")
        << turkish;
    QTest::newRow("frames as they are")
        << QByteArray("S S 1.234 kg \xDD\xFE\xF0\r\n\x02 2.5\xFDkg\r")
        << QList<QByteArray>{turkish[0], turkish[1]};
}

void DiagnosisTest::replaysAListAsItWasSaved()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<QByteArray>, frames);
    QCOMPARE(framesFromFile(file), frames);
}

QTEST_GUILESS_MAIN(DiagnosisTest)
#include "tst_diagnosis.moc"
