// Vezora --check as a script runs it: a simulated indicator on a pseudo-terminal, the check
// in its own process, the verdict in the exit status and the JSON. What the diagnosis says of
// each kind of line is the diagnosis suite's; here are the rows that need the process.
#include "CommPort.h"
#include "FormatSettings.h"
#include "ScaleProcess.h"
#include "TestMain.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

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
using Scale = ScaleProcess;

// Whether the process holds `device` open: the check has opened its port.
bool holdsOpen(qint64 pid, const QString &device)
{
    const QDir descriptors(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QFileInfo &fd : descriptors.entryInfoList(QDir::Files | QDir::System))
        if (fd.symLinkTarget() == device)
            return true;
    return false;
}

int statusOf(const QString &verdict)
{
    return verdict == u"compatible"  ? 0
           : verdict == u"partly"    ? 3
           : verdict == u"undecided" ? 4
                                     : 1;
}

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
    void decidesNothingOnTooLittle_data();
    void decidesNothingOnTooLittle();
    void findsTheScalesRate();
    void listensAgainToTheSameScale();
    void failsAsTheWindowWould();
    void theSimulatorRefusesWhatItCannotDo_data();
    void theSimulatorRefusesWhatItCannotDo();
    void aSignalEndsTheListenWithAReport_data();
    void aSignalEndsTheListenWithAReport();
    void aSignalAtOnceStillGetsAReport();
    void namesAnotherProgramReadingThePort();
    void leavesThePortToOthersOnEveryWayOut_data();
    void leavesThePortToOthersOnEveryWayOut();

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

    // As many readings as it takes, however busy the machine: a minute is only the limit.
    const Run run =
        runVezora(QStringList{QStringLiteral("--check"), link, QStringLiteral("--readings"),
                              QStringLiteral("12"), QStringLiteral("--seconds"),
                              QStringLiteral("60"), QStringLiteral("--json")} +
                  check);
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QVERIFY2(!report.isEmpty(), run.err.constData());
    const QString verdict = decimalComma() ? verdictWithComma : verdictWithPoint;
    QCOMPARE(report.value(QStringLiteral("verdict")).toString(), verdict);
    QCOMPARE(report.value(QStringLiteral("compatible")).toBool(), verdict == u"compatible");
    QCOMPARE(run.exitCode, statusOf(verdict));
    QVERIFY2(codesOf(report).contains(code), run.out.constData());
    // The counts add up: the first reading apart, then the steady ones, those in motion and
    // those a late read joined; each reading says whether it counted, and why not.
    const QJsonArray listed = report.value(QStringLiteral("readings")).toArray();
    const qint64 readings = report.value(QStringLiteral("readingCount")).toInteger();
    QCOMPARE(readings, listed.size());
    QVERIFY(report.value(QStringLiteral("steadyCount")).toInteger() >= 12);
    QCOMPARE(report.value(QStringLiteral("steadyCount")).toInteger() +
                 report.value(QStringLiteral("motionCount")).toInteger() +
                 report.value(QStringLiteral("joinedLateCount")).toInteger(),
             readings - 1);
    qint64 counted = 0;
    qint64 compatible = 0;
    for (const QJsonValue &value : listed) {
        const QJsonObject reading = value.toObject();
        counted += reading.value(QStringLiteral("counted")).toBool();
        compatible += reading.value(QStringLiteral("compatible")).toBool();
        QCOMPARE(reading.contains(QStringLiteral("why")),
                 !reading.value(QStringLiteral("counted")).toBool() ||
                     reading.value(QStringLiteral("why")).toString() == u"joined-by-line");
    }
    QCOMPARE(listed.first().toObject().value(QStringLiteral("why")).toString(),
             QStringLiteral("first"));
    QCOMPARE(counted, report.value(QStringLiteral("steadyCount")).toInteger());
    QCOMPARE(compatible, report.value(QStringLiteral("compatibleCount")).toInteger());
}

void CheckTest::decidesNothingOnTooLittle_data()
{
    QTest::addColumn<QStringList>("scale");
    QTest::addColumn<QStringList>("check");
    QTest::addColumn<QString>("code");
    // An indicator that answers only when asked, not asked: not a byte.
    QTest::newRow("no data") << QStringList{"--format", "mt-sics", "--on-demand", "SI\\r\\n"}
                             << QStringList{"--seconds", "0.5"} << "no-data";
    // Asked once, it answers once: one reading, and the first is judged apart.
    QTest::newRow("one answer") << QStringList{"--format", "mt-sics", "--on-demand", "SI\\r\\n"}
                                << QStringList{"--send", "SI\\r\\n",  "--every",
                                               "3600",   "--seconds", "0.5"}
                                << "too-few";
}

// No data, or too few readings, is no verdict on the scale: exit 4, never "not compatible".
void CheckTest::decidesNothingOnTooLittle()
{
    QFETCH(QStringList, scale);
    QFETCH(QStringList, check);
    QFETCH(QString, code);
    const QString link = m_dir.filePath(QStringLiteral("little"));
    Scale running(link, scale);
    const Run json =
        runVezora(QStringList{QStringLiteral("--check"), link, QStringLiteral("--json")} + check);
    const QJsonObject report = QJsonDocument::fromJson(json.out).object();
    QVERIFY2(!report.isEmpty(), json.err.constData());
    QCOMPARE(report.value(QStringLiteral("verdict")).toString(), QStringLiteral("undecided"));
    QCOMPARE(json.exitCode, 4);
    QVERIFY2(codesOf(report).contains(code), json.out.constData());
    const Run text = runVezora(QStringList{QStringLiteral("--check"), link} + check);
    QCOMPARE(text.exitCode, 4);
    QVERIFY2(text.out.contains("Sonuç: Karar verilemedi"), text.out.constData());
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
    // Each rate is heard for a fixed time; on a busy machine that may be too little to
    // decide. What is decided is the diagnosis suite's.
    QVERIFY2(run.exitCode == 1 || run.exitCode == 4, run.out.constData());
    if (run.exitCode == 1)
        QVERIFY(codesOf(report).contains(QStringLiteral("letters-left")));
}

// A technician checks, changes something, checks again: the simulator's terminal stays open
// between the two, and the second check opens the port as the first did.
void CheckTest::listensAgainToTheSameScale()
{
    const QString link = m_dir.filePath(QStringLiteral("again"));
    Scale running(link, {QStringLiteral("--format"), QStringLiteral("mt-sics"),
                         QStringLiteral("--rate"), QStringLiteral("20")});
    for (int time = 0; time < 2; ++time) {
        const Run run = runVezora({QStringLiteral("--check"), link, QStringLiteral("--readings"),
                                   QStringLiteral("3"), QStringLiteral("--seconds"),
                                   QStringLiteral("60"), QStringLiteral("--json")});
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
    // The signal comes once the check listens: in text, once it has printed a reading; in
    // JSON, which prints nothing before the end, once it holds the port open.
    QByteArray printed;
    if (json) {
        QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(vezora.processId(), running.device()), 60'000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT((printed += vezora.readAllStandardOutput()).contains("  ->  "),
                                 60'000);
    }
    ::kill(vezora.processId(), signal);
    Run run = finish(vezora);
    run.out.prepend(printed);
    QCOMPARE(run.exitCode, 128 + signal);
    if (json) {
        const QJsonObject report = QJsonDocument::fromJson(run.out).object();
        QVERIFY2(report.contains(QStringLiteral("bytes")), run.out.constData());
        const QString verdict = report.value(QStringLiteral("verdict")).toString();
        QVERIFY2(verdict == u"not-compatible" || verdict == u"undecided", qPrintable(verdict));
    } else {
        QVERIFY2(run.out.contains("Uyumlu okuma: 0 /"), run.out.constData());
        QVERIFY(run.out.contains("Tanı:"));
    }
}

// Whether the process has a handler for the signal (SigCgt in its status).
bool catches(qint64 pid, int signal)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
    return false;
}

// A script that gives up at once (a timeout of its own, a user's Ctrl+C as the check starts):
// from the moment the check takes the signal, before the port is even open, it reports.
void CheckTest::aSignalAtOnceStillGetsAReport()
{
    const QString link = m_dir.filePath(QStringLiteral("at-once"));
    Scale running(link, {QStringLiteral("--format"), QStringLiteral("st-gs")});
    QProcess vezora;
    vezora.start(QStringLiteral(VEZORA_EXECUTABLE),
                 {QStringLiteral("--check"), link, QStringLiteral("--seconds"),
                  QStringLiteral("600"), QStringLiteral("--json")});
    QVERIFY(vezora.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(catches(vezora.processId(), SIGTERM), 60'000);
    ::kill(vezora.processId(), SIGTERM);
    const Run run = finish(vezora);
    QCOMPARE(run.exitCode, 128 + SIGTERM);
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QVERIFY2(report.contains(QStringLiteral("verdict")), run.out.constData());
}

// "cat /dev/ttyUSB0 &" left in a terminal takes the bytes: the check hears nothing, and says
// who has them instead of blaming the cable.
void CheckTest::namesAnotherProgramReadingThePort()
{
    const QString link = m_dir.filePath(QStringLiteral("read-elsewhere"));
    Scale running(link, {QStringLiteral("--format"), QStringLiteral("st-gs")});
    QProcess cat;
    cat.start(QStringLiteral("cat"), {link});
    QVERIFY(cat.waitForStarted());
    const qint64 pid = cat.processId();
    QTRY_VERIFY_WITH_TIMEOUT(holdsOpen(pid, running.device()), 20'000);
    const Run run = runVezora({QStringLiteral("--check"), link, QStringLiteral("--seconds"),
                               QStringLiteral("0.5"), QStringLiteral("--json")});
    cat.kill();
    cat.waitForFinished();
    const QJsonObject report = QJsonDocument::fromJson(run.out).object();
    QCOMPARE(codesOf(report).value(0), QStringLiteral("other-reader"));
    QVERIFY(!codesOf(report).contains(QStringLiteral("no-data")));
    const QString said = report.value(QStringLiteral("diagnosis"))
                             .toArray()
                             .first()
                             .toObject()
                             .value(QStringLiteral("text"))
                             .toString();
    QVERIFY2(said.startsWith(QStringLiteral("cat (PID %1) bu portu okuyor").arg(pid)),
             qPrintable(said));
}

// A pseudo-terminal keeps the exclusive mode its last user set while its other end is open;
// then only root opens it. Asked as root too: an open refused, or the mode still set.
bool leftExclusive(const QString &device)
{
    const int fd = ::open(QFile::encodeName(device).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == EBUSY;
    int exclusive = 0;
    const bool asked = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return asked && exclusive;
}

void CheckTest::leavesThePortToOthersOnEveryWayOut_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("the check's output closed (| head -1)") << "closed pipe";
    QTest::newRow("the window, SIGTERM") << "SIGTERM";
    QTest::newRow("the window, SIGHUP") << "SIGHUP";
    QTest::newRow("the window, Ctrl+C") << "SIGINT";
    QTest::newRow("the window, its X server gone") << "X server";
}

void CheckTest::leavesThePortToOthersOnEveryWayOut()
{
    QFETCH(QString, way);
    static int row = 0;
    const QString link = m_dir.filePath(QStringLiteral("held-%1").arg(++row));
    Scale running(link, {QStringLiteral("--format"), QStringLiteral("st-gs"),
                         QStringLiteral("--rate"), QStringLiteral("50")});
    QProcess display;
    QProcess program;
    if (way == u"closed pipe") {
        // The shell waits for both: the check ends after head has ended.
        program.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                             QStringLiteral("\"$0\" --check \"$1\" --seconds 600 | "
                                                            "head -1"),
                                             QStringLiteral(VEZORA_EXECUTABLE), link});
    } else {
        QStringList arguments{link};
        if (way == u"X server") {
            // An X server of its own, which goes away under the window.
            display.start(QStringLiteral("Xvfb"),
                          {QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
            QVERIFY2(display.waitForReadyRead(20'000), "no X server (Xvfb) here");
            const QString number = QString::fromLatin1(display.readLine()).trimmed();
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("DISPLAY"), u':' + number);
            program.setProcessEnvironment(environment);
            arguments << QStringLiteral("-platform") << QStringLiteral("xcb");
        }
        program.start(QStringLiteral(WINDOW_ON_PORT), arguments);
        QVERIFY(program.waitForStarted());
        QByteArray printed;
        QTRY_VERIFY_WITH_TIMEOUT((printed += program.readAllStandardOutput()).contains("open"),
                                 60'000);
        QVERIFY(leftExclusive(running.device()));
        if (way == u"X server") {
            display.kill();
            display.waitForFinished();
        } else
            ::kill(program.processId(), way == u"SIGTERM"  ? SIGTERM
                                        : way == u"SIGHUP" ? SIGHUP
                                                           : SIGINT);
    }
    QVERIFY(program.waitForFinished(60'000));
    QVERIFY2(!leftExclusive(running.device()), qPrintable(way));
}

VEZORA_TEST_MAIN(CheckTest)
#include "tst_check.moc"
