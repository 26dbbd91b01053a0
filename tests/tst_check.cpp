#include "CommPort.h"
#include "FormatSettings.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runVezora(const QStringList &arguments)
{
    QProcess vezora;
    vezora.start(QStringLiteral(VEZORA_EXECUTABLE), arguments);
    if (!vezora.waitForFinished(120'000))
        return {};
    return {vezora.exitCode(), vezora.readAllStandardOutput(), vezora.readAllStandardError()};
}

// The simulated scale, reachable at `link` until the object goes.
class Scale {
public:
    Scale(const QString &link, const QStringList &arguments)
    {
        m_process.start(QStringLiteral(VEZORA_SCALE_EXECUTABLE),
                        arguments + QStringList{QStringLiteral("--link"), link});
        m_process.waitForReadyRead(10'000); // the first line: the device
    }
    ~Scale()
    {
        m_process.terminate();
        m_process.waitForFinished(5'000);
    }

private:
    QProcess m_process;
};

QStringList codesOf(const QJsonObject &report)
{
    QStringList codes;
    for (const QJsonValue &finding : report.value(QStringLiteral("diagnosis")).toArray())
        codes << finding.toObject().value(QStringLiteral("code")).toString();
    return codes;
}

// The check runs in its own process, in the locale the test runs in.
bool decimalComma()
{
    return FormatSettings::fromLocale(QLocale::system()).decimalSeparator == QStringLiteral(",");
}

} // namespace

class CheckTest : public QObject {
    Q_OBJECT
private slots:
    void judgesEachScale_data();
    void judgesEachScale();
    void findsTheScalesRate();
    void failsAsTheWindowWould();

private:
    QTemporaryDir m_dir;
};

void CheckTest::judgesEachScale_data()
{
    QTest::addColumn<QStringList>("scale");
    // With a decimal comma the cleaned "1,234" reads; with a point the comma stands in the way.
    QTest::addColumn<bool>("compatibleWithComma");
    QTest::addColumn<QString>("diagnosisWithComma");
    QTest::addColumn<bool>("compatibleWithPoint");
    QTest::addColumn<QString>("diagnosisWithPoint");

    const auto format = [](const char *name, QStringList more = {}) {
        return QStringList{QStringLiteral("--format"), QString::fromLatin1(name)} + more;
    };
    const QStringList often{QStringLiteral("--rate"), QStringLiteral("5")};
    QTest::newRow("st-gs") << format("st-gs") << false << "letters-left" << false << "letters-left";
    QTest::newRow("dini") << format("dini") << false << "letters-left" << false << "letters-left";
    QTest::newRow("mt-sics") << format("mt-sics") << true << "compatible" << false
                             << "decimal-mark";
    QTest::newRow("ohaus") << format("ohaus") << true << "compatible" << false << "decimal-mark";
    QTest::newRow("rinstrum") << format("rinstrum") << false << "letters-left" << false
                              << "letters-left";
    QTest::newRow("toledo") << format("toledo") << false << "letters-left" << false
                            << "letters-left";
    QTest::newRow("print") << format("print", often) << true << "compatible" << false
                           << "decimal-mark";
    QTest::newRow("upper-kg") << format("upper-kg", often) << false << "upper-case-unit" << false
                              << "upper-case-unit";
    QTest::newRow("lb") << format("lb") << false << "pound-unit" << false << "pound-unit";
    QTest::newRow("lf-only") << format("lf-only") << false << "lf-only" << false << "lf-only";
    QTest::newRow("empty pan") << format("mt-sics", {"--weight", "0"}) << false << "zero" << false
                               << "decimal-mark";
    QTest::newRow("negative") << format("mt-sics", {"--weight", "-1.5"}) << false << "negative"
                              << false << "decimal-mark";
    QTest::newRow("whole lines at once")
        << format("mt-sics", {"--pace", "line"}) << false << "joined" << false << "joined";
    QTest::newRow("scale at 19200")
        << format("mt-sics", {"--baud", "19200"}) << false << "wrong-baud" << false << "wrong-baud";
    QTest::newRow("on demand, not asked")
        << format("print", {"--rate", "0.01"}) << false << "no-data" << false << "no-data";
    QTest::newRow("a saved list replayed")
        << QStringList{QStringLiteral("--file"), QStringLiteral("saved.txt")} << true
        << "compatible" << false << "decimal-mark";
}

void CheckTest::judgesEachScale()
{
    QFETCH(QStringList, scale);
    QFETCH(bool, compatibleWithComma);
    QFETCH(QString, diagnosisWithComma);
    QFETCH(bool, compatibleWithPoint);
    QFETCH(QString, diagnosisWithPoint);
    QVERIFY(m_dir.isValid());
    {
        // What the window saves: the program's lines, each reading with its stamp.
        QFile saved(m_dir.filePath(QStringLiteral("saved.txt")));
        QVERIFY(saved.open(QIODevice::WriteOnly));
        saved.write("GELEN VERİ YOK !\r\nPort Açıldı.\r\n"
                    "S S      1.234 kg\r\n - 12.12.2026 10:00:01\r\n"
                    "S S      1.234 kg\r\n - 12.12.2026 10:00:01\r\n");
    }
    const int file = int(scale.indexOf(QStringLiteral("--file")));
    if (file >= 0)
        scale[file + 1] = m_dir.filePath(scale[file + 1]);
    const QString link = m_dir.filePath(QStringLiteral("scale"));
    Scale running(link, scale);

    const Run run = runVezora({QStringLiteral("--check"), link, QStringLiteral("--seconds"),
                               QStringLiteral("2"), QStringLiteral("--json")});
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    const bool comma = decimalComma();
    QVERIFY2(!report.isEmpty(), run.err.constData());
    QCOMPARE(report.value(QStringLiteral("compatible")).toBool(),
             comma ? compatibleWithComma : compatibleWithPoint);
    QCOMPARE(run.exitCode, report.value(QStringLiteral("compatible")).toBool() ? 0 : 1);
    const QStringList codes = codesOf(report);
    QVERIFY2(codes.contains(comma ? diagnosisWithComma : diagnosisWithPoint),
             qPrintable(codes.join(u' ') + u'\n' + QString::fromUtf8(run.out)));
    // Every reading listed went through the rules: a compatible one reads above zero.
    for (const QJsonValue &reading : report.value(QStringLiteral("readings")).toArray()) {
        const QJsonObject r = reading.toObject();
        QVERIFY(!r.value(QStringLiteral("reading")).toString().isEmpty());
        if (r.value(QStringLiteral("compatible")).toBool())
            QVERIFY(r.value(QStringLiteral("number")).toString() !=
                    QStringLiteral("0") +
                        FormatSettings::fromLocale(QLocale::system()).decimalSeparator +
                        QStringLiteral("000"));
    }
}

void CheckTest::findsTheScalesRate()
{
    const QString link = m_dir.filePath(QStringLiteral("scan"));
    Scale running(link, {QStringLiteral("--format"), QStringLiteral("st-gs"),
                         QStringLiteral("--baud"), QStringLiteral("4800")});
    const Run run =
        runVezora({QStringLiteral("--check"), link, QStringLiteral("--scan"),
                   QStringLiteral("--seconds"), QStringLiteral("1"), QStringLiteral("--json")});
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QVERIFY2(!report.isEmpty(), run.err.constData());
    QCOMPARE(report.value(QStringLiteral("bestBaud")).toInt(), 4800);
    QCOMPARE(report.value(QStringLiteral("rates")).toArray().size(), 8);
    QVERIFY(codesOf(report).contains(QStringLiteral("letters-left")));
}

// The message the window's error box would show, on standard error, with status 2.
void CheckTest::failsAsTheWindowWould()
{
    const QString missing = m_dir.filePath(QStringLiteral("no-such-port"));
    QString expected;
    try {
        CommPort port(nullptr);
        port.setDeviceName(missing);
        port.Open();
    } catch (const std::exception &error) {
        expected = QString::fromUtf8(error.what());
    }
    QVERIFY(!expected.isEmpty());
    const Run run = runVezora({QStringLiteral("--check"), missing});
    QCOMPARE(run.exitCode, 2);
    QCOMPARE(QString::fromLocal8Bit(run.err), QStringLiteral("Vezora: ") + expected + u'\n');
    QVERIFY(run.out.isEmpty() || !run.out.contains("Özet"));
}

VEZORA_TEST_MAIN(CheckTest)
#include "tst_check.moc"
