// Vezora --check as a script runs it: a simulated indicator on a pseudo-terminal, the check
// in its own process, the verdict in the exit status and the JSON. What the diagnosis says of
// each kind of line is the diagnosis suite's; here are the rows that need the process.
#include "CommPort.h"
#include "FormatSettings.h"
#include "TestMain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>

namespace {

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run finish(QProcess &vezora)
{
    if (!vezora.waitForFinished(120'000))
        return {};
    return {vezora.exitCode(), vezora.readAllStandardOutput(), vezora.readAllStandardError()};
}

Run runVezora(const QStringList &arguments)
{
    QProcess vezora;
    vezora.start(QStringLiteral(VEZORA_EXECUTABLE), arguments);
    return finish(vezora);
}

// The simulated indicator, reachable at `link` until the object goes.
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
    void judgesTheScale_data();
    void judgesTheScale();
    void findsTheScalesRate();
    void listensAgainToTheSameScale();
    void failsAsTheWindowWould();
    void theSimulatorRefusesWhatItCannotDo_data();
    void theSimulatorRefusesWhatItCannotDo();
    void aSignalEndsTheListenWithAReport_data();
    void aSignalEndsTheListenWithAReport();

private:
    QTemporaryDir m_dir;
};

void CheckTest::judgesTheScale_data()
{
    QTest::addColumn<QStringList>("scale");
    QTest::addColumn<QStringList>("check");
    // With a decimal comma the cleaned "1,234" reads; with a point the comma stands in the way.
    QTest::addColumn<QString>("verdictWithComma");
    QTest::addColumn<QString>("verdictWithPoint");
    QTest::addColumn<QString>("code");

    // Forty readings a second: a third of a second of listening has enough to judge.
    const auto format = [](const char *name, QStringList more = {}) {
        return QStringList{QStringLiteral("--format"), QString::fromLatin1(name),
                           QStringLiteral("--rate"), QStringLiteral("40")} +
               more;
    };
    QTest::newRow("compatible") << format("mt-sics") << QStringList{} << "compatible"
                                << "not-compatible"
                                << (decimalComma() ? "compatible" : "decimal-mark");
    QTest::newRow("partly") << format("ohaus") << QStringList{} << "partly"
                            << "not-compatible"
                            << (decimalComma() ? "empty-readings" : "decimal-mark");
    QTest::newRow("on demand, asked")
        << format("mt-sics", {"--on-demand", "SI\\r\\n"})
        << QStringList{"--send", "SI\\r\\n", "--every", "0.1"} << "compatible"
        << "not-compatible" << (decimalComma() ? "compatible" : "decimal-mark");
    QTest::newRow("a saved list replayed")
        << QStringList{QStringLiteral("--file"), QStringLiteral("saved.txt")} << QStringList{}
        << "compatible"
        << "not-compatible" << (decimalComma() ? "compatible" : "decimal-mark");
}

void CheckTest::judgesTheScale()
{
    QFETCH(QStringList, scale);
    QFETCH(QStringList, check);
    QFETCH(QString, verdictWithComma);
    QFETCH(QString, verdictWithPoint);
    QFETCH(QString, code);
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

    const Run run =
        runVezora(QStringList{QStringLiteral("--check"), link, QStringLiteral("--seconds"),
                              QStringLiteral("0.3"), QStringLiteral("--json")} +
                  check);
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QVERIFY2(!report.isEmpty(), run.err.constData());
    const QString verdict = decimalComma() ? verdictWithComma : verdictWithPoint;
    QCOMPARE(report.value(QStringLiteral("verdict")).toString(), verdict);
    QCOMPARE(report.value(QStringLiteral("compatible")).toBool(), verdict == u"compatible");
    const int status = verdict == u"compatible" ? 0 : verdict == u"partly" ? 3 : 1;
    QCOMPARE(run.exitCode, status);
    QVERIFY2(codesOf(report).contains(code), run.out.constData());
    // The counts add up: the first reading apart, then the steady ones and those in motion.
    const qint64 readings = report.value(QStringLiteral("readingCount")).toInteger();
    QCOMPARE(readings, report.value(QStringLiteral("readings")).toArray().size());
    if (readings > 0)
        QCOMPARE(report.value(QStringLiteral("steadyCount")).toInteger() +
                     report.value(QStringLiteral("motionCount")).toInteger(),
                 readings - 1);
}

void CheckTest::findsTheScalesRate()
{
    const QString link = m_dir.filePath(QStringLiteral("scan"));
    Scale running(link,
                  {QStringLiteral("--format"), QStringLiteral("st-gs"), QStringLiteral("--baud"),
                   QStringLiteral("4800"), QStringLiteral("--rate"), QStringLiteral("20")});
    const Run run =
        runVezora({QStringLiteral("--check"), link, QStringLiteral("--scan"),
                   QStringLiteral("--seconds"), QStringLiteral("0.3"), QStringLiteral("--json")});
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QVERIFY2(!report.isEmpty(), run.err.constData());
    QCOMPARE(report.value(QStringLiteral("bestBaud")).toInt(), 4800);
    QCOMPARE(report.value(QStringLiteral("rates")).toArray().size(), 8);
    QVERIFY(codesOf(report).contains(QStringLiteral("letters-left")));
    QCOMPARE(run.exitCode, 1);
}

// A technician checks, changes something, checks again: the simulator's terminal stays open
// between the two, and the second check opens the port as the first did.
void CheckTest::listensAgainToTheSameScale()
{
    const QString link = m_dir.filePath(QStringLiteral("again"));
    Scale running(link, {QStringLiteral("--format"), QStringLiteral("mt-sics"),
                         QStringLiteral("--rate"), QStringLiteral("20")});
    for (int time = 0; time < 2; ++time) {
        const Run run = runVezora({QStringLiteral("--check"), link, QStringLiteral("--seconds"),
                                   QStringLiteral("0.3"), QStringLiteral("--json")});
        QVERIFY2(run.exitCode == 0 || run.exitCode == 1, run.err.constData());
        QVERIFY(
            QJsonDocument::fromJson(run.out).object().value(QStringLiteral("bytes")).toInteger() >
            0);
    }
}

// The message the window's error box would show, on standard error, with status 2, before
// anything says the port is being listened to; a script reading JSON gets it too.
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
    const Run text = runVezora({QStringLiteral("--check"), missing});
    QCOMPARE(text.exitCode, 2);
    QCOMPARE(QString::fromLocal8Bit(text.err), QStringLiteral("Vezora: ") + expected + u'\n');
    QVERIFY2(text.out.isEmpty(), text.out.constData());
    const Run json = runVezora({QStringLiteral("--check"), missing, QStringLiteral("--json")});
    QCOMPARE(json.exitCode, 2);
    QCOMPARE(QString::fromLocal8Bit(json.err), QStringLiteral("Vezora: ") + expected + u'\n');
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    QCOMPARE(report.value(QStringLiteral("error")).toString(), expected);
}

void CheckTest::theSimulatorRefusesWhatItCannotDo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");
    QTest::newRow("a link over a user's file")
        << QStringList{"--link", "records.txt"} << "records.txt zaten var";
    QTest::newRow("a device to replay")
        << QStringList{"--file", "/dev/zero"} << "/dev/zero bir dosya değil";
    QTest::newRow("a rate too small to be one")
        << QStringList{"--rate", "1e-300"} << "geçersiz değer: --rate 1e-300";
    QTest::newRow("an infinite weight")
        << QStringList{"--weight", "inf"} << "geçersiz değer: --weight inf";
    QTest::newRow("a baud rate with letters")
        << QStringList{"--baud", "9600abc"} << "geçersiz değer: --baud 9600abc";
    QTest::newRow("an unknown indicator setting")
        << QStringList{"--off", "status,colour"} << "geçersiz değer: --off status,colour";
}

// Refused at once, with status 2 and a reason, and nothing at the path touched.
void CheckTest::theSimulatorRefusesWhatItCannotDo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString records = dir.filePath(QStringLiteral("records.txt"));
    {
        QFile file(records);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a user's own file\n");
    }
    QProcess scale;
    scale.setWorkingDirectory(dir.path());
    scale.start(QStringLiteral(VEZORA_SCALE_EXECUTABLE), arguments);
    QVERIFY(scale.waitForFinished(10'000));
    QCOMPARE(scale.exitCode(), 2);
    const QString error = QString::fromLocal8Bit(scale.readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
    QFile kept(records);
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("a user's own file\n"));
}

void CheckTest::aSignalEndsTheListenWithAReport_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("json");
    QTest::newRow("Ctrl+C") << SIGINT << false;
    QTest::newRow("SIGTERM, JSON") << SIGTERM << true;
    QTest::newRow("SIGHUP") << SIGHUP << false;
}

// A long listen cut short still says what was heard.
void CheckTest::aSignalEndsTheListenWithAReport()
{
    QFETCH(int, signal);
    QFETCH(bool, json);
    const QString link = m_dir.filePath(QStringLiteral("long"));
    Scale running(link, {QStringLiteral("--format"), QStringLiteral("st-gs"),
                         QStringLiteral("--rate"), QStringLiteral("50")});
    QProcess vezora;
    QStringList arguments{QStringLiteral("--check"), link, QStringLiteral("--seconds"),
                          QStringLiteral("600")};
    if (json)
        arguments << QStringLiteral("--json");
    vezora.start(QStringLiteral(VEZORA_EXECUTABLE), arguments);
    QVERIFY(vezora.waitForStarted());
    // Readings come fifty times a second; a few should be in before the signal.
    QTest::qWait(150);
    ::kill(vezora.processId(), signal);
    const Run run = finish(vezora);
    QCOMPARE(run.exitCode, 128 + signal);
    if (json) {
        const QJsonObject report = QJsonDocument::fromJson(run.out).object();
        QCOMPARE(report.value(QStringLiteral("verdict")).toString(),
                 QStringLiteral("not-compatible"));
        QVERIFY(report.value(QStringLiteral("bytes")).toInteger() > 0);
    } else {
        QVERIFY2(run.out.contains("Uyumlu okuma: 0 /"), run.out.constData());
        QVERIFY(run.out.contains("Tanı:"));
    }
}

VEZORA_TEST_MAIN(CheckTest)
#include "tst_check.moc"
