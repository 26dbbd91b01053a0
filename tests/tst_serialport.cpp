#include "CommPort.h"
#include "DwVezoraU.h"
#include "MemoEdit.h"
#include "ModalAnswer.h"
#include "PseudoTerminal.h"
#include "RunFormats.h"
#include "ScaleWindow.h"
#include "TestMain.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <memory>
#include <unistd.h>

namespace {

const QString kStart = QStringLiteral("GELEN VERİ YOK !\r\n");
const QString kOpened = QStringLiteral("Port Açıldı.\r\n");
const QString kClosed = QStringLiteral("Port Kapandı.\r\n");
// The kernel's BOTHER: a rate with no constant of its own, kept in the speed fields.
constexpr int kOtherSpeed = 0010000;

// The window with the rate box set; the port box names the scale unless told otherwise.
struct Window : ScaleWindow {
    explicit Window(const QString &portName = QString(),
                    const QString &rate = QStringLiteral("9600"))
        : ScaleWindow(portName)
    {
        w->ComboBox2->setEditText(rate);
    }
    QString click() { return clickButton1(); }
    QString log() const { return w->Memo1->text(); }
};

} // namespace

class SerialPortTest : public QObject {
    Q_OBJECT
private slots:
    void opensAndCloses();
    void readsTheRateAtEveryOpen_data();
    void readsTheRateAtEveryOpen();
    void reportsOpenFailures_data();
    void reportsOpenFailures();
    void triesAgainAfterAFailure();
    void closesWithTheWindow();
    void waitsForTheLineToSettleAfterClose();
    void handsOverWhatPiledUpInChunks();
    void holdsABoundedBacklog();
};

void SerialPortTest::opensAndCloses()
{
    Window window;
    const PseudoTerminal &scale = window.scale;

    QCOMPARE(window.click(), QString());
    QCOMPARE(window.log(), kStart + kOpened);
    QVERIFY(window.port()->Active());
    QCOMPARE(openDescriptorsOn(scale.slavePath()), 2);
    const termios line = scale.lineSettings();
    QCOMPARE(cfgetospeed(&line), speed_t(B9600));
    QCOMPARE(cfgetispeed(&line), speed_t(B9600));
    QCOMPARE(line.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(line.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(line.c_iflag & (IXON | IXOFF), tcflag_t(0));
    QCOMPARE(line.c_lflag & (ICANON | ECHO), tcflag_t(0));

    QCOMPARE(window.click(), QString());
    QCOMPARE(window.log(), kStart + kOpened + kClosed);
    QVERIFY(!window.port()->Active());
    QCOMPARE(openDescriptorsOn(scale.slavePath()), 1);

    // Opened again while the scale's end stays open: the exclusive mode went with the close,
    // or only root could open the port again.
    QCOMPARE(window.click(), QString());
    QVERIFY(window.port()->Active());
    QCOMPARE(window.click(), QString());
    QCOMPARE(window.log(), kStart + kOpened + kClosed + kOpened + kClosed);
}

void SerialPortTest::readsTheRateAtEveryOpen_data()
{
    QTest::addColumn<QString>("rate");
    QTest::addColumn<int>("speed"); // the termios constant; 0: the open must fail
    QTest::addColumn<QString>("error");

    QTest::newRow("list entry") << "19200" << int(B19200) << "";
    QTest::newRow("letters") << "abc" << int(B9600) << "";
    QTest::newRow("point") << "9.600" << int(B9600) << "";
    QTest::newRow("trailing blank") << "19200 " << int(B9600) << "";
    QTest::newRow("empty") << "" << int(B9600) << "";
    QTest::newRow("hexadecimal") << "$4B00" << int(B19200) << "";
    QTest::newRow("plus sign") << "+9600" << int(B9600) << "";
    QTest::newRow("fast") << "115200" << int(B115200) << "";
    QTest::newRow("non-standard") << "250000" << kOtherSpeed << "";
    const QString refused = "Error writing dcb (22), " + systemText(EINVAL) + ".";
    QTest::newRow("negative") << "-1" << 0 << refused;
    QTest::newRow("zero") << "0" << 0 << refused;
}

void SerialPortTest::readsTheRateAtEveryOpen()
{
    QFETCH(QString, rate);
    QFETCH(int, speed);
    QFETCH(QString, error);

    Window window(QString(), QStringLiteral("4800"));
    const PseudoTerminal &scale = window.scale;
    QCOMPARE(window.click(), QString());
    // Changing the rate while open changes nothing until the port is opened again.
    window.w->ComboBox2->setEditText(rate);
    termios line = scale.lineSettings();
    QCOMPARE(cfgetospeed(&line), speed_t(B4800));
    window.click();

    QCOMPARE(window.click(), error);
    if (!error.isEmpty()) {
        QVERIFY(!window.port()->Active());
        QCOMPARE(window.log(), kStart + kOpened + kClosed);
        QCOMPARE(openDescriptorsOn(scale.slavePath()), 1);
        return;
    }
    line = scale.lineSettings();
    QCOMPARE(line.c_cflag & CBAUD, tcflag_t(speed));
    QCOMPARE(window.log(), kStart + kOpened + kClosed + kOpened);
}

void SerialPortTest::reportsOpenFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // %1: the device path

    const auto failed = [](int error) {
        return "Can't open specified device %1 (Error " + QString::number(error) + ", " +
               systemText(error) + ")";
    };
    QTest::newRow("missing") << "missing"
                             << "Specified device not found (%1).";
    QTest::newRow("held by another open") << "busy" << failed(EBUSY);
    QTest::newRow("directory") << "directory" << failed(EISDIR);
    QTest::newRow("not a terminal") << "file" << failed(ENOTTY);
    QTest::newRow("empty name") << "empty" << failed(EISDIR);
    QTest::newRow("longer than a path may be") << "too long" << failed(ENAMETOOLONG);
    QTest::newRow("a NUL after a real device's name") << "nul"
                                                      << "Specified device not found (%1).";
}

void SerialPortTest::reportsOpenFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, message);

    QTemporaryDir dir;
    PseudoTerminal scale;
    CommPort holder(nullptr);
    QString path = dir.filePath(QStringLiteral("missing"));
    if (kind == u"busy") {
        path = scale.slavePath();
        holder.setDeviceName(path);
        holder.Open();
    } else if (kind == u"directory") {
        path = dir.path();
    } else if (kind == u"file") {
        path = dir.filePath(QStringLiteral("plain"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString name = kind == u"empty" ? QString() : path;
    if (kind == u"empty")
        path = QStringLiteral("/dev/");
    if (kind == u"nul") {
        name = scale.slavePath() + QChar(0) + u'x';
        path = scale.slavePath() + QChar(0x2400) + u'x';
    }
    if (kind == u"too long") {
        name = QStringLiteral("%999999999d");
        path = QStringLiteral("/dev/") + QString(PATH_MAX, u' ') + u'0';
    }

    Window window(name);
    window.w->ComboBox1->setEditText(name);
    QCOMPARE(window.click(), message.arg(path));
    QVERIFY(!window.port()->Active());
    QCOMPARE(window.log(), kStart);
    QCOMPARE(openDescriptorsOn(path), kind == u"busy" ? 2 : 0);
    if (kind == u"nul")
        QCOMPARE(openDescriptorsOn(scale.slavePath()), 1); // only the scale's own end
}

void SerialPortTest::triesAgainAfterAFailure()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    Window window(link);
    const PseudoTerminal &scale = window.scale;
    QCOMPARE(window.click(), QStringLiteral("Specified device not found (%1).").arg(link));

    // The adapter is plugged in; the same name now opens.
    QVERIFY(QFile::link(scale.slavePath(), link));
    QCOMPARE(window.click(), QString());
    QCOMPARE(window.log(), kStart + kOpened);
}

void SerialPortTest::closesWithTheWindow()
{
    PseudoTerminal scale;
    {
        Window window(scale.slavePath());
        QCOMPARE(window.click(), QString());
        QCOMPARE(openDescriptorsOn(scale.slavePath()), 2);
        window.w->close();
    }
    QCOMPARE(openDescriptorsOn(scale.slavePath()), 1);
    // Nothing of ours holds it any more: it opens again at once.
    CommPort again(nullptr);
    again.setDeviceName(scale.slavePath());
    again.Open();
    QVERIFY(again.Active());
}

// A USB adapter opened again at once after a close can hand over the old line's last bytes or
// refuse: the close waits before the caller may open again.
void SerialPortTest::waitsForTheLineToSettleAfterClose()
{
    PseudoTerminal scale;
    CommPort port(nullptr);
    port.setDeviceName(scale.slavePath());
    port.Open();
    QElapsedTimer closing;
    closing.start();
    port.Close();
    QVERIFY2(closing.elapsed() >= 300, qPrintable(QString::number(closing.elapsed())));
    QVERIFY(!port.Active());
    QCOMPARE(openDescriptorsOn(scale.slavePath()), 1);
}

// Bytes taken off the device during a long handler come afterwards in chunks of at most
// 64 KiB, in order, one delivery each: none waits for the handling of megabytes at once.
void SerialPortTest::handsOverWhatPiledUpInChunks()
{
    PseudoTerminal scale;
    CommPort port(nullptr);
    port.setDeviceName(scale.slavePath());
    port.Open();
    QByteArray pile;
    for (int i = 0; i < 300'000; ++i)
        pile += char('a' + i % 26);
    QByteArray got;
    QList<qsizetype> chunks;
    bool writtenDuringHandler = true;
    connect(&port, &CommPort::RxChar, this, [&] {
        const QByteArray chunk = port.ReadText();
        const bool first = got.isEmpty();
        got += chunk;
        chunks << chunk.size();
        if (first)
            writtenDuringHandler = scale.writeTaken(pile, 20'000);
    });
    scale.write("x");
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1 + pile.size(), 20'000);
    QVERIFY(writtenDuringHandler);
    QCOMPARE(got, "x" + pile);
    QVERIFY(chunks.size() >= 1 + pile.size() / 65536);
    for (const qsizetype size : chunks)
        QVERIFY2(size <= 65536, qPrintable(QString::number(size)));
}

// A flood while a handler waits (a dialog inside it): what is taken off the device stays
// under the limit, the sender waits, and once the handler returns every byte comes, in order.
void SerialPortTest::holdsABoundedBacklog()
{
    constexpr qsizetype kLimit = 200'000;
    PseudoTerminal scale;
    CommPort port(nullptr);
    port.setDeviceName(scale.slavePath());
    port.setBacklogLimit(kLimit);
    port.Open();
    QByteArray flood;
    for (int i = 0; i < 2'000'000; ++i)
        flood += char('a' + i % 26);
    QByteArray got;
    qsizetype written = 0;
    qsizetype largestBacklog = 0;
    connect(&port, &CommPort::RxChar, this, [&] {
        const bool first = got.isEmpty();
        got += port.ReadText();
        if (!first)
            return;
        // The sender writes as fast as the line takes it, until it has waited 150 ms: a
        // pseudo-terminal that takes nothing for that long is full.
        const int flags = ::fcntl(scale.masterDescriptor(), F_GETFL);
        ::fcntl(scale.masterDescriptor(), F_SETFL, flags | O_NONBLOCK);
        QDeadlineTimer stalled(150);
        while (written < flood.size() && !stalled.hasExpired()) {
            const ssize_t n = ::write(scale.masterDescriptor(), flood.constData() + written,
                                      size_t(std::min<qsizetype>(flood.size() - written, 4096)));
            if (n > 0) {
                written += n;
                stalled.setRemainingTime(150);
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            largestBacklog = std::max(largestBacklog, port.backlog());
        }
        ::fcntl(scale.masterDescriptor(), F_SETFL, flags);
    });
    scale.write("x");
    QTRY_VERIFY(!got.isEmpty());
    QVERIFY2(written < flood.size(), "the sender never had to wait");
    QVERIFY2(largestBacklog <= kLimit + 65536, qPrintable(QString::number(largestBacklog)));
    QVERIFY(scale.writeTaken(flood.mid(written), 20'000));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), 1 + flood.size(), 20'000);
    QVERIFY(got == "x" + flood);
}

VEZORA_TEST_MAIN(SerialPortTest)
#include "tst_serialport.moc"
