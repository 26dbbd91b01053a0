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
};

void CommandLineTest::readsArguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode"); // -1: the window starts
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("baud");

    QTest::newRow("none") << QStringList{} << -1 << ""
                          << ""
                          << "";
    QTest::newRow("port and rate")
        << QStringList{"--port", "ttyUSB0", "--baud", "19200"} << -1 << ""
        << "ttyUSB0"
        << "19200";
    QTest::newRow("toolkit options pass")
        << QStringList{"-platform", "xcb", "--port", "COM%d", "-reverse"} << -1 << ""
        << "COM%d"
        << "";
    QTest::newRow("help") << QStringList{"--port", "x", "--help"} << 0 << "Kullanım: Vezora"
                          << ""
                          << "";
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
    QTest::newRow("check options without a check")
        << QStringList{"--port", "x", "--scan"} << 2
        << "Vezora: --seconds, --json ve --scan yalnız --check ile kullanılır"
        << ""
        << "";
    QTest::newRow("seconds not a count") << QStringList{"--check", "x", "--seconds", "0"} << 2
                                         << "Vezora: --seconds 1 ile 86400 arasında bir sayı ister"
                                         << ""
                                         << "";
    QTest::newRow("check with a port box")
        << QStringList{"--check", "x", "--port", "y"} << 2 << "Vezora: --check portu kendisi alır"
        << ""
        << "";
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

    const CommandLine read = readCommandLine(arguments);
    QCOMPARE(read.action == CommandLine::Action::Run, exitCode == -1);
    if (exitCode >= 0) {
        QCOMPARE(read.exitCode, exitCode);
        QVERIFY2(read.output.startsWith(output), qPrintable(read.output));
        return;
    }
    QCOMPARE(read.port.value_or(QString()), port);
    QCOMPARE(read.baud.value_or(QString()), baud);
}

void CommandLineTest::fillsTheBoxes()
{
    TDwVezora plain;
    applyCommandLine(readCommandLine({}), plain);
    QCOMPARE(plain.ComboBox1->currentText(), QStringLiteral("COM3"));
    QCOMPARE(plain.ComboBox2->currentText(), QStringLiteral("9600"));

    TDwVezora asked;
    applyCommandLine(readCommandLine({"--port", "serial/by-id/usb-FTDI", "--baud", "4800"}), asked);
    QCOMPARE(asked.ComboBox1->currentText(), QStringLiteral("serial/by-id/usb-FTDI"));
    QCOMPARE(asked.ComboBox2->currentText(), QStringLiteral("4800"));
    QCOMPARE(asked.ComboBox1->count(), plain.ComboBox1->count());
}

void CommandLineTest::answersWithoutADisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stdoutStart");
    QTest::addColumn<QString>("stderrStart");

    QTest::newRow("help") << QStringList{"--help"} << 0 << "Kullanım: Vezora"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0 << "Vezora " VEZORA_VERSION << "";
    QTest::newRow("misuse") << QStringList{"--bad"} << 2 << ""
                            << "Vezora: bilinmeyen seçenek: --bad";
    QTest::newRow("the window") << QStringList{} << 1 << ""
                                << "Vezora: pencereyi gösterecek bir ekran yok";
}

void CommandLineTest::answersWithoutADisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, stdoutStart);
    QFETCH(QString, stderrStart);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VEZORA_EXECUTABLE), arguments);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // Each answer goes to one stream only.
    QVERIFY2(stdoutStart.isEmpty() ? out.isEmpty() : out.startsWith(stdoutStart), qPrintable(out));
    QVERIFY2(stderrStart.isEmpty() ? err.isEmpty() : err.startsWith(stderrStart), qPrintable(err));
    if (exitCode == 1)
        QCOMPARE(err.count(u'\n'), 1);
}

VEZORA_TEST_MAIN(CommandLineTest)
#include "tst_commandline.moc"
