/*
 * Tests how the program reads its arguments, both in process and as the built executable.
 * readCommandLine turns an argument list into a CommandLine with one of three outcomes: a Run
 * action (the window starts, with an optional port and baud), a Check action, or an immediate
 * answer carrying an exitCode and output text. applyCommandLine then puts that port and baud into
 * a TDwVezora's two combo boxes, and creates the bench when --bench is given. The rows pin the
 * exit statuses: 0 for help and version, 2 for misuse, and 1 when no display can be reached. The
 * last test strips every display variable, so help, version and misuse must be answered without
 * any window system.
 */
#include "BenchWindow.h"
#include "CommandLine.h"
#include "DwVezoraU.h"
#include "TestMain.h"

#include <QComboBox>
#include <QProcess>

class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void readsArguments_data();
    void readsArguments();
    void fillsTheBoxes();
    void answersWithoutADisplay_data();
    void answersWithoutADisplay();
    void readsRequests_data();
    void readsRequests();
};

void CommandLineTest::readsArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: the window starts
    // Output is matched only as a prefix, so each row holds just the first words of the message.
    // Port and baud are compared only in rows where the window starts.
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baud");

    // With no arguments the window starts with neither port nor baud set.
    QTest::newRow("none") << QStringList{} << -1 << ""
                          << ""
                          << "";
    QTest::newRow("port and rate")
        << QStringList{"--port", "ttyUSB0", "--baud", "19200"} << -1 << ""
        << "ttyUSB0"
        << "19200";
    // Toolkit options such as -platform and -reverse pass through instead of being refused as
    // unknown, and the port name is kept as written, %d included.
    QTest::newRow("toolkit options pass")
        << QStringList{"-platform", "xcb", "--port", "COM%d", "-reverse"} << -1 << ""
        << "COM%d"
        << "";
    // --help still answers with status 0 when other options come before it.
    QTest::newRow("help") << QStringList{"--port", "x", "--help"} << 0 << "Kullanım: Vezora"
                          << ""
                          << "";
    // The short form prints the version string followed by a newline.
    QTest::newRow("short version") << QStringList{"-v"} << 0 << "Vezora " VEZORA_VERSION "\n"
                                   << ""
                                   << "";
    QTest::newRow("value missing") << QStringList{"--baud"} << 2 << "Vezora: --baud bir değer"
                                   << ""
                                   << "";
    QTest::newRow("unknown option")
        << QStringList{"--listen"} << 2 << "Vezora: bilinmeyen seçenek: --listen"
        << ""
        << "";
    // Naming a check-only option without --check is misuse. Here --scan is the one that triggers
    // it.
    QTest::newRow("check options without a check")
        << QStringList{"--port", "x", "--scan"} << 2
        << "Vezora: --seconds, --readings, --json, --scan, --send ve --every yalnız --check ile"
        << ""
        << "";
    // Seconds must lie from 0.1 to 86400 and be written plainly. 0.05 falls below that range, inf
    // and nan are refused, and a comma, a leading plus or a trailing space are all rejected.
    for (const char *seconds : {"0", "0.05", "inf", "nan", "1,5", "+2", "2 "})
        QTest::newRow(qPrintable(QStringLiteral("seconds %1").arg(seconds)))
            << QStringList{"--check", "x", "--seconds", seconds} << 2
            << "Vezora: --seconds 0.1 ile 86400 arasında bir saniye ister"
            << ""
            << "";
    // Readings must be a whole number of at least one, with no sign and no surrounding space.
    for (const char *readings : {"0", "-3", "2.5", "many", "+5", " 5"})
        QTest::newRow(qPrintable(QStringLiteral("readings %1").arg(readings)))
            << QStringList{"--check", "x", "--readings", readings} << 2
            << "Vezora: --readings 1 ya da daha büyük bir tam sayı ister"
            << ""
            << "";
    // The window takes what the rate box holds by its rules; a script's typo is refused.
    QTest::newRow("window rate as typed") << QStringList{"--baud", "9600abc"} << -1 << ""
                                          << ""
                                          << "9600abc";
    // Under --check the rate must be a plain integer from 50 to 4000000. 1e12 is refused even
    // though it parses as a number, and so are surrounding spaces, tabs and a plus sign.
    for (const char *rate : {"9600abc", "1e12", "text", "0", " 9600", "+9600", "9600\t"})
        QTest::newRow(qPrintable(QStringLiteral("check rate %1").arg(rate)))
            << QStringList{"--check", "x", "--baud", rate} << 2
            << "Vezora: --baud 50 ile 4000000 arasında bir tam sayı ister"
            << ""
            << "";
    // An unknown escape makes the request unreadable, and this is reported with the same message
    // as an empty request.
    QTest::newRow("request with an unknown escape")
        << QStringList{"--check", "x", "--send", "SI\\q"} << 2
        << "Vezora: --send boş olmayan bir istek ister"
        << ""
        << "";
    QTest::newRow("every without a request") << QStringList{"--check", "x", "--every", "1"} << 2
                                             << "Vezora: --every yalnız --send ile kullanılır"
                                             << ""
                                             << "";
    // An interval of 0 falls below the 0.05-second floor the message names.
    QTest::newRow("every too often") << QStringList{"--check", "x", "--send", "P", "--every", "0"}
                                     << 2 << "Vezora: --every 0.05 ile 3600 arasında"
                                     << ""
                                     << "";
    QTest::newRow("check with a port box")
        << QStringList{"--check", "x", "--port", "y"} << 2 << "Vezora: --check portu kendisi alır"
        << ""
        << "";
    // An empty name and a name of spaces only get the same answer.
    QTest::newRow("an empty port")
        << QStringList{"--check", ""} << 2 << "Vezora: --check bir port adı ister"
        << ""
        << "";
    QTest::newRow("a blank port") << QStringList{"--check", " "} << 2
                                  << "Vezora: --check bir port adı ister"
                                  << ""
                                  << "";
    // A repeated --check or --baud is refused, instead of the last value being taken.
    QTest::newRow("two ports to check") << QStringList{"--check", "ttyUSB0", "--check", "ttyUSB1"}
                                        << 2 << "Vezora: --check bir kez verilir"
                                        << ""
                                        << "";
    QTest::newRow("two rates") << QStringList{"--baud", "9600", "--baud", "19200"} << 2
                               << "Vezora: --baud bir kez verilir"
                               << ""
                               << "";
    // --bench only goes with the window: beside --port the window starts, beside --check it is
    // refused.
    QTest::newRow("the bench with the window")
        << QStringList{"--bench", "--port", "ttyUSB0"} << -1 << ""
        << "ttyUSB0"
        << "";
    QTest::newRow("the bench with a check")
        << QStringList{"--check", "ttyUSB0", "--bench"} << 2 << "Vezora: --bench pencereyle açılır"
        << ""
        << "";
    // A bare word is reported as an unknown option, not taken as a port name.
    QTest::newRow("stray word") << QStringList{"ttyUSB0"} << 2
                                << "Vezora: bilinmeyen seçenek: ttyUSB0"
                                << ""
                                << "";
}

void CommandLineTest::readsArguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, output);
    QFETCH(QString, port);
    QFETCH(QString, baud);

    // Run is expected exactly when the row's exitCode is -1. Any other outcome must carry that
    // code and that start of output.
    const CommandLine read = readCommandLine(arguments);
    QCOMPARE(read.action == CommandLine::Action::Run, exitCode == -1);
    if (exitCode >= 0) {
        QCOMPARE(read.exitCode, exitCode);
        QVERIFY2(read.output.startsWith(output), qPrintable(read.output));
        return;
    }
    // An unset option compares as an empty string, so an empty expected value accepts both an
    // unset option and an empty one.
    QCOMPARE(read.port.value_or(QString()), port);
    QCOMPARE(read.baud.value_or(QString()), baud);
}

void CommandLineTest::readsRequests_data()
{
    QTest::addColumn<QString>("written");
    QTest::addColumn<QByteArray>("sent"); // empty: refused
    QTest::newRow("MT-SICS") << "SI\\r\\n" << QByteArray("SI\r\n");
    QTest::newRow("ENQ") << "\\x05" << QByteArray("\x05");
    // Only the 4 is a hex digit, so the request is byte 0x04 followed by the letter W.
    QTest::newRow("one hex digit") << "\\x4W" << QByteArray("\x04W");
    QTest::newRow("backslash") << "a\\\\b" << QByteArray("a\\b");
    QTest::newRow("plain") << "P" << QByteArray("P");
    QTest::newRow("unknown escape") << "\\q" << QByteArray();
    QTest::newRow("hex without a digit") << "\\xg" << QByteArray();
    // A lone backslash at the end is refused like an unknown escape.
    QTest::newRow("backslash at the end") << "P\\" << QByteArray();
}

void CommandLineTest::readsRequests()
{
    QFETCH(QString, written);
    QFETCH(QByteArray, sent);
    const CommandLine read = readCommandLine({"--check", "x", "--send", written});
    // A refused request leaves send empty and the action something other than Check. This lets one
    // expected byte array decide both comparisons.
    QCOMPARE(read.check.send.value_or(QByteArray()), sent);
    QCOMPARE(read.action == CommandLine::Action::Check, !sent.isEmpty());
}

void CommandLineTest::fillsTheBoxes()
{
    TDwVezora plain;
    // With no options the boxes keep the form's own defaults, COM3 at 9600.
    applyCommandLine(readCommandLine({}), plain);
    QCOMPARE(plain.ComboBox1->currentText(), QStringLiteral("COM3"));
    QCOMPARE(plain.ComboBox2->currentText(), QStringLiteral("9600"));

    TDwVezora asked;
    applyCommandLine(readCommandLine({"--port", "serial/by-id/usb-FTDI", "--baud", "4800"}), asked);
    QCOMPARE(asked.ComboBox1->currentText(), QStringLiteral("serial/by-id/usb-FTDI"));
    QCOMPARE(asked.ComboBox2->currentText(), QStringLiteral("4800"));
    // A port outside the list is shown as typed but adds no item, so both windows hold the same
    // number of items.
    QCOMPARE(asked.ComboBox1->count(), plain.ComboBox1->count());
    // No bench exists unless it was asked for.
    QVERIFY(!plain.bench());

    TDwVezora withBench;
    applyCommandLine(readCommandLine({"--bench"}), withBench);
    // The bench is checked only after the window is shown. QTRY keeps polling because the bench
    // may become visible only once queued events have run.
    withBench.show();
    QTRY_VERIFY(withBench.bench() && withBench.bench()->isVisible());
}

void CommandLineTest::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStart");
    QTest::addColumn<QString>("stderrStart");
    QTest::addColumn<QString>("display");

    // Help, version and misuse must answer with no display at all, each on its own stream.
    QTest::newRow("help") << QStringList{"--help"} << 0 << "Kullanım: Vezora"
                          << ""
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Vezora " VEZORA_VERSION << ""
                             << "";
    QTest::newRow("misuse") << QStringList{"--bad"} << 2 << ""
                            << "Vezora: bilinmeyen seçenek: --bad"
                            << "";
#ifndef Q_OS_WIN
    // Only an X or Wayland session may have no display; Windows always has its desktop.
    QTest::newRow("the window") << QStringList{} << 1 << ""
                                << "Vezora: pencereyi gösterecek bir ekran yok"
                                << "";
    // A display named but not there: a stale ssh -X, sudo without the user's X authority.
    QTest::newRow("a display that cannot be reached") << QStringList{} << 1 << ""
                                                      << "Vezora: :97 ekranına bağlanılamadı"
                                                      << ":97";
#endif
}

void CommandLineTest::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrStart);
    QFETCH(QString, display);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Removing all three variables means the program cannot find a window system through any of
    // them. A row may put DISPLAY back, as :97 does, to name a server that does not answer.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (!display.isEmpty())
        environment.insert(QStringLiteral("DISPLAY"), display);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEZORA_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(20000));
    // A crash also ends the process, so the exit status is checked to be normal before the code is
    // compared.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // Each answer goes to one stream only.
    QVERIFY2(stdoutStart.isEmpty() ? out.isEmpty() : out.startsWith(stdoutStart), qPrintable(out));
    QVERIFY2(stderrStart.isEmpty() ? err.isEmpty() : err.startsWith(stderrStart), qPrintable(err));
    // A failed display is reported as exactly one line on standard error.
    if (exitCode == 1)
        QCOMPARE(err.count(u'\n'), 1);
}

VEZORA_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
