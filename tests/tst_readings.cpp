/*
 * Drives the whole scale window against a pseudo terminal that writes as the scale would. Bench
 * opens the port, bench.send writes chunks, and the tests read the log in Memo1, the cleaned and
 * trimmed lists in Memo2 and Memo3 and their captions. They also read the window title, the value
 * box and the verdict in lblUyum. Beyond single readings they close and reopen the port, write
 * while the window pumps messages, close from inside a notification and unplug the device. They
 * also split a random stream at random points and open the diagnosis report.
 */
#include "CalcEdit.h"
#include "CommPort.h"
#include "DwVezoraU.h"
#include "FormatSettings.h"
#include "ListFile.h"
#include "MemoEdit.h"
#include "ModalAnswer.h"
#include "PseudoTerminal.h"
#include "RunFormats.h"
#include "ScaleSetup.h"
#include "ScaleWindow.h"
#include "TestMain.h"
#include "WrapButton.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <cerrno>

namespace {

// The log lines written when the port opens and closes, which logSinceOpen results are compared
// against.
const QString kOpened = QStringLiteral("Port Açıldı.\r\n");
const QString kClosed = QStringLiteral("Port Kapandı.\r\n");
const QDateTime &kMoment = ScaleWindow::kMoment;

// The stamp the log shows for kMoment under the run's formats, which rows using kMoment's time
// expect.
QString stamp()
{
    return useRunFormats().stamp;
}

// The window with its port open on the scale.
struct Bench : ScaleWindow {
    explicit Bench(const QString &portName = QString()) : ScaleWindow(portName) { clickButton1(); }
};

// Memo lines end in CR LF, so splitting leaves an empty last element that is dropped first. The
// memo must hold at least one finished line, or nothing would be left to take.
QString lastLine(const MemoEdit *memo)
{
    QStringList lines = memo->text().split(QStringLiteral("\r\n"));
    lines.removeLast();
    return lines.last();
}

} // namespace

class ReadingsTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls init before each test function, so each starts under the run's formats before
    // any test sets its own.
    void init() { useRunFormats(); }
    void assemblesReadings_data();
    void assemblesReadings();
    void cleansAndJudges_data();
    void cleansAndJudges();
    void leavesReadingsWithTAlone();
    void keepsTheBufferAcrossClose();
    void forgetsTheVerdictWhenThePortOpensAgain();
    void takesBytesThatArriveDuringThePump();
    void closesFromInsideANotification();
    void reportsAVanishedDeviceOnce();
    void losesNoByteWhereverChunksBreak();
    void reportsWhyNoReadingIsCompatible_data();
    void reportsWhyNoReadingIsCompatible();
    void judgesWhatEachLineDelivers_data();
    void judgesWhatEachLineDelivers();
};

// Each completed reading is logged as the raw text, " - ", the stamp and CR LF, and lblMemo1 shows
// the last raw reading. Upper-case KG never completes, so the log stays empty and the caption
// keeps "...". The NUL row passes lengths 13 and 10 because an embedded NUL would otherwise end
// the literal.
void ReadingsTest::assemblesReadings_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("lastRaw"); // lblMemo1

    const QTime time = kMoment.time();
    QTest::newRow("kg seen in an earlier chunk")
        << QList<QByteArray>{"12.3", "45kg", "\r\n"} << time << "12.345kg\r\n - " + stamp() + "\r\n"
        << "12.345kg\r\n";
    QTest::newRow("whole reading waits for the next chunk")
        << QList<QByteArray>{"12.345kg\r\n", "  7"} << time
        << "12.345kg\r\n  7 - " + stamp() + "\r\n"
        << "12.345kg\r\n  7";
    QTest::newRow("lone carriage return completes")
        << QList<QByteArray>{"12.3", "\r"} << time << "12.3\r - " + stamp() + "\r\n"
        << "12.3\r";
    QTest::newRow("lone carriage return, empty buffer")
        << QList<QByteArray>{"\r"} << time << "\r - " + stamp() + "\r\n"
        << "\r";
    QTest::newRow("upper-case KG never completes")
        << QList<QByteArray>{"1KG\r\n", "2KG\r\n", "3KG\r\n"} << time << ""
        << "...";
    QTest::newRow("midnight carries the date alone")
        << QList<QByteArray>{"\r"} << QTime(0, 0) << "\r - " + useRunFormats().date + "\r\n"
        << "\r";
    QTest::newRow("character split between chunks")
        << QList<QByteArray>{"\xc2", "\xb0kg", "\r"} << time
        << QString::fromUtf8("°kg\r - ") + stamp() + "\r\n"
        << QString::fromUtf8("°kg\r");
    QTest::newRow("lone carriage return after a broken character")
        << QList<QByteArray>{"12.5\xc3", "\r"} << time
        << QString::fromUtf16(u"12.5\uFFFD\r - ") + stamp() + "\r\n"
        << QString::fromUtf16(u"12.5\uFFFD\r");
    QTest::newRow("control bytes kept")
        << QList<QByteArray>{QByteArray("\x02+1.5kg\x00\n", 9), "\r"} << time
        << QString::fromUtf16(u"\u0002+1.5kg\u0000\n\r - ", 13) + stamp() + "\r\n"
        << QString::fromUtf16(u"\u0002+1.5kg\u0000\n\r", 10);
}

void ReadingsTest::assemblesReadings()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QTime, time);
    QFETCH(QString, logged);
    QFETCH(QString, lastRaw);

    Bench bench;
    // The window's clock returns kMoment's date at the row's time, so a midnight row can expect
    // the date-only stamp.
    bench.w->setClock([&] { return QDateTime(kMoment.date(), time); });
    for (const QByteArray &chunk : chunks)
        QVERIFY(bench.send(chunk));
    QCOMPARE(bench.logSinceOpen(), logged);
    QCOMPARE(bench.w->lblMemo1->text(), lastRaw);
}

void ReadingsTest::cleansAndJudges_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QByteArray>("reading"); // sent, then completed by a lone CR
    QTest::addColumn<QString>("cleaned");    // Memo2, lblMemo2
    QTest::addColumn<QString>("trimmed");    // Memo3, lblMemo3
    QTest::addColumn<QString>("box");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("verdict");

    const QString yes = QStringLiteral("Programa Uyumludur.");
    const QString no = QStringLiteral("...");
    // Where "," is the decimal mark, as on a Turkish desktop.
    QTest::newRow(", blanks, unit, line end") << "," << QByteArray("   12.345kg\r\n") << "12,345"
                                              << "12,345"
                                              << "12,345" << 12.345 << yes;
    QTest::newRow(", sign, blank, bang") << "," << QByteArray("+0001.250 kg!") << "0001,250"
                                         << "0001,250"
                                         << "1,250" << 1.25 << yes;
    QTest::newRow(", below a thousandth") << "," << QByteArray("0.0004kg") << "0,0004"
                                          << "0,0004"
                                          << "0,000" << 0.0 << no;
    QTest::newRow(", negative") << "," << QByteArray("-1.5kg") << "-1,5"
                                << "-1,5"
                                << "-1,500" << -1.5 << no;
    QTest::newRow(", status letters") << "," << QByteArray("ST,GS,+0012.345kg") << "T,G,0012,345"
                                      << "T,G,0012,345"
                                      << "0,000" << 0.0 << no;
    QTest::newRow(", upper-case unit") << "," << QByteArray("12.345KG") << "12,345KG"
                                       << "12,345KG"
                                       << "0,000" << 0.0 << no;
    QTest::newRow(", carriage return alone") << "," << QByteArray() << ""
                                             << ""
                                             << "0,000" << 0.0 << no;
    QTest::newRow(", whole, grouped") << "," << QByteArray("1250kg") << "1250"
                                      << "1250"
                                      << "1.250,000" << 1250.0 << yes;
    QTest::newRow(", millions, rounded") << "," << QByteArray("1234567.8916kg") << "1234567,8916"
                                         << "1234567,8916"
                                         << "1.234.567,892" << 1234567.892 << yes;
    // "[*]" is the placeholder Qt replaces in a window title, so this row checks that the reading
    // appears in the title as received.
    QTest::newRow(", modified marker in the caption") << "," << QByteArray("[*]5kg") << "[*]5"
                                                      << "[*]5"
                                                      << "0,000" << 0.0 << no;
    // Where "." is the decimal mark: a reading with a fraction never reads as a number.
    QTest::newRow(". blanks, unit, line end") << "." << QByteArray("   12.345kg\r\n") << "12,345"
                                              << "12,345"
                                              << "0.000" << 0.0 << no;
    QTest::newRow(". sign, blank, bang") << "." << QByteArray("+0001.250 kg!") << "0001,250"
                                         << "0001,250"
                                         << "0.000" << 0.0 << no;
    QTest::newRow(". negative") << "." << QByteArray("-1.5kg") << "-1,5"
                                << "-1,5"
                                << "0.000" << 0.0 << no;
    QTest::newRow(". carriage return alone") << "." << QByteArray() << ""
                                             << ""
                                             << "0.000" << 0.0 << no;
    QTest::newRow(". whole, grouped") << "." << QByteArray("1250kg") << "1250"
                                      << "1250"
                                      << "1,250.000" << 1250.0 << yes;
    QTest::newRow(". millions") << "." << QByteArray("1234567.8916kg") << "1234567,8916"
                                << "1234567,8916"
                                << "0.000" << 0.0 << no;
}

void ReadingsTest::cleansAndJudges()
{
    QFETCH(QString, decimal);
    QFETCH(QByteArray, reading);
    QFETCH(QString, cleaned);
    QFETCH(QString, trimmed);
    QFETCH(QString, box);
    QFETCH(double, value);
    QFETCH(QString, verdict);

    const RunFormats &run = useRunFormats();
    // On a run with its own formats the current settings get the row's decimal mark and the other
    // mark for grouping. On the system's formats, rows for the other mark cannot apply and are
    // skipped.
    if (!run.system)
        FormatSettings::setCurrent(
            formatsWith(decimal, decimal == u"," ? "." : ",", QLocale(run.locale)));
    else if (decimal != run.decimal)
        QSKIP("the decimal mark of this system is another");
    Bench bench;
    if (!reading.isEmpty())
        QVERIFY(bench.send(reading));
    QVERIFY(bench.send("\r"));

    const TDwVezora &w = *bench.w;
    QCOMPARE(lastLine(w.Memo2), cleaned);
    QCOMPARE(w.lblMemo2->text(), cleaned);
    QCOMPARE(lastLine(w.Memo3), trimmed);
    QCOMPARE(w.lblMemo3->text(), trimmed);
    // The title carries the raw reading as received, including the CR that completed it.
    QCOMPARE(w.windowHandle()->title(), QString::fromUtf8(reading) + u'\r');
    QCOMPARE(w.JvCalcEdit1->text(), box);
    QCOMPARE(double(w.JvCalcEdit1->value()), value);
    QCOMPARE(w.lblUyum->text(), verdict);
}

// A reading with "t" in it updates only lblMemo1. The lists, the cleaned caption, the title and
// the box keep the earlier "5kg" reading, while the verdict falls back to "...".
void ReadingsTest::leavesReadingsWithTAlone()
{
    Bench bench;
    QVERIFY(bench.send("5kg"));
    QVERIFY(bench.send("\r"));
    const TDwVezora &w = *bench.w;
    QCOMPARE(w.lblUyum->text(), QStringLiteral("Programa Uyumludur."));
    const QString memo2 = w.Memo2->text();
    const QString memo3 = w.Memo3->text();

    QVERIFY(bench.send("Net 1.5kg"));
    QVERIFY(bench.send("\r"));
    QCOMPARE(w.lblUyum->text(), QStringLiteral("..."));
    QCOMPARE(w.lblMemo1->text(), QStringLiteral("Net 1.5kg\r"));
    QCOMPARE(w.Memo2->text(), memo2);
    QCOMPARE(w.Memo3->text(), memo3);
    QCOMPARE(w.lblMemo2->text(), QStringLiteral("5"));
    QCOMPARE(w.windowHandle()->title(), QStringLiteral("5kg\r"));
    QCOMPARE(double(w.JvCalcEdit1->value()), 5.0);
}

// "12." is sent before a close and a reopen, yet the log holds one "12.5kg\r" after both port
// lines, so the buffer survives the close and nothing was logged when closing.
void ReadingsTest::keepsTheBufferAcrossClose()
{
    Bench bench;
    QVERIFY(bench.send("12."));
    QTest::mouseClick(bench.w->Button1, Qt::LeftButton);
    QTest::mouseClick(bench.w->Button1, Qt::LeftButton);
    QVERIFY(bench.send("5kg"));
    QVERIFY(bench.send("\r"));
    QCOMPARE(bench.logSinceOpen(), kClosed + kOpened + "12.5kg\r - " + stamp() + "\r\n");
}

// Another scale may be on the line after a reopen: the verdict starts over, what the lists
// and their captions show stays.
void ReadingsTest::forgetsTheVerdictWhenThePortOpensAgain()
{
    Bench bench;
    // No decimal mark: compatible whichever mark the system reads.
    QVERIFY(bench.send("1234kg"));
    QVERIFY(bench.send("\r"));
    QCOMPARE(bench.w->lblUyum->text(), QStringLiteral("Programa Uyumludur."));
    const QString caption = bench.w->lblMemo2->text();
    const QString cleaned = bench.w->Memo2->text();
    QTest::mouseClick(bench.w->Button1, Qt::LeftButton);
    QCOMPARE(bench.w->lblUyum->text(), QStringLiteral("Programa Uyumludur.")); // closed only
    // Only the reopen resets the verdict, which the previous line's check shows by still finding
    // it after the close alone.
    QTest::mouseClick(bench.w->Button1, Qt::LeftButton);
    QCOMPARE(bench.w->lblUyum->text(), QStringLiteral("..."));
    QCOMPARE(bench.w->lblMemo2->text(), caption);
    QCOMPARE(bench.w->Memo2->text(), cleaned);
}

void ReadingsTest::takesBytesThatArriveDuringThePump()
{
    Bench bench;
    // The title changes just before the message pump: the scale speaks right then.
    bool written = false;
    connect(bench.w.get(), &QWidget::windowTitleChanged, bench.w.get(), [&] {
        if (!std::exchange(written, true))
            bench.scale.write("7kg");
    });
    // Three notifications are expected: one for "5kg", one for "\r" and one for the "7kg" written
    // during the pump.
    QSignalSpy handled(bench.port(), &CommPort::RxChar);
    QVERIFY(bench.send("5kg"));
    QVERIFY(bench.send("\r"));
    QVERIFY(written);
    // Taken without any further byte arriving, and not nested into the running reading.
    QTRY_COMPARE(handled.count(), 3);
    // Nothing waits on the scale's side, so "7kg" was read by the port.
    QCOMPARE(bench.scale.queued(), 0);
    QCOMPARE(bench.logSinceOpen(), "5kg\r - " + stamp() + "\r\n");
    // "7kg" now sits in the buffer holding "kg", so the next chunk, "\r", completes it as "7kg\r".
    QVERIFY(bench.send("\r"));
    QCOMPARE(bench.logSinceOpen(), "5kg\r - " + stamp() + "\r\n7kg\r - " + stamp() + "\r\n");
}

void ReadingsTest::closesFromInsideANotification()
{
    Bench bench;
    CommPort *port = bench.port();
    bool activeAfterHandler = true;
    // Records whether the port is still active right after each RxChar handler returns.
    connect(port, &CommPort::RxChar, this, [&] { activeAfterHandler = port->Active(); });
    bool clicked = false;
    connect(bench.w.get(), &QWidget::windowTitleChanged, bench.w.get(), [&] {
        // The first title change only queues a click on Button1 and a write; std::exchange keeps
        // later changes from doing so again.
        if (std::exchange(clicked, true))
            return;
        QMetaObject::invokeMethod(bench.w->Button1, &QPushButton::click, Qt::QueuedConnection);
        // Comes once the port is closed: the port's own thread sees bytes at once, and what
        // it saw before the click would be read and go with the port.
        QMetaObject::invokeMethod(
            bench.w.get(), [&] { bench.scale.write("9kg"); }, Qt::QueuedConnection);
    });
    QVERIFY(bench.send("5kg"));
    bench.scale.write("\r");
    QTRY_VERIFY(clicked && !port->Active());
    QVERIFY(!activeAfterHandler); // the click ran inside the notification's pump
    QVERIFY(!port->Active());
    // After the close exactly one descriptor stays open on the slave side.
    QCOMPARE(openDescriptorsOn(bench.scale.slavePath()), 1);

    // A CR written while the port is closed must not be read, so after 100 ms the log still ends
    // with the close line.
    bench.scale.write("\r");
    QTest::qWait(100);
    QCOMPARE(bench.logSinceOpen(), "5kg\r - " + stamp() + "\r\n" + kClosed);

    // Opened again, the bytes that waited on the line arrive as one chunk.
    QTest::mouseClick(bench.w->Button1, Qt::LeftButton);
    // "9kg" and the CR that waited arrive as one chunk holding "kg", so the next "\r" completes
    // it, giving "9kg\r\r".
    QTRY_COMPARE(bench.scale.queued(), 0);
    QVERIFY(bench.send("\r"));
    QCOMPARE(bench.logSinceOpen(),
             "5kg\r - " + stamp() + "\r\n" + kClosed + kOpened + "9kg\r\r - " + stamp() + "\r\n");
}

// A symlink named like a USB adapter points at a pseudo terminal's slave. Closing the master makes
// the port fail, and the error appears once as a box, even though the port stays active. Closing
// by Button1 then raises no box, and a new terminal behind the same link reopens and reads.
void ReadingsTest::reportsAVanishedDeviceOnce()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyUSB0"));
    auto first = std::make_unique<PseudoTerminal>();
    QVERIFY(QFile::link(first->slavePath(), link));
    Bench bench(link);
    QVERIFY(bench.port()->Active());
    {
        // Within each block a ModalAnswer watches for a message box; answered() and text() say
        // whether one came and what it said.
        ModalAnswer box;
        first->closeMaster();
        QTRY_VERIFY(box.answered());
        QCOMPARE(box.text(), "Read error (5), " + systemText(EIO) + ".");
    }
    {
        // No second box may appear within 100 ms of the first.
        ModalAnswer flood;
        QTest::qWait(100);
        QVERIFY(!flood.answered());
    }
    QVERIFY(bench.port()->Active());

    {
        ModalAnswer none;
        QTest::mouseClick(bench.w->Button1, Qt::LeftButton);
        QVERIFY(!none.answered());
    }
    QVERIFY(!bench.port()->Active());
    QVERIFY(bench.logSinceOpen().endsWith(kClosed));

    // The adapter is back under the same name.
    PseudoTerminal second;
    QVERIFY(QFile::remove(link));
    QVERIFY(QFile::link(second.slavePath(), link));
    QTest::mouseClick(bench.w->Button1, Qt::LeftButton);
    QVERIFY(bench.port()->Active());
    second.write("\r");
    QTRY_COMPARE(bench.w->lblMemo1->text(), QStringLiteral("\r"));
}

// A scale's stream with its awkward parts (a character split between chunks, bytes that are no
// character, NULs, lone carriage returns, "kg" cut in two) sent in chunks cut at random: the
// list and the saved file hold every byte once, in order. The seed is printed on failure;
// VEZORA_SEED repeats a run.
void ReadingsTest::losesNoByteWhereverChunksBreak()
{
    // A seed from the environment repeats a run; otherwise a random one is drawn.
    const quint32 seed = qEnvironmentVariableIsSet("VEZORA_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VEZORA_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QList<QByteArray> parts = {"ST,GS,+0012.345kg\r\n",
                                     "\r",
                                     "1.5",
                                     "k",
                                     "g",
                                     "\xc3\xa7",
                                     "\xe2\x82\xac",
                                     "\xff",
                                     QByteArray(1, '\0'),
                                     "\x02",
                                     " - ",
                                     "\r\n",
                                     "US,NT,-0,8 kg",
                                     "\xe2\x82" /* a character cut short */};
    // The stream grows from random parts to at least 3000 bytes and ends with "kg", so the final
    // CR completes everything still buffered as one reading.
    QByteArray stream;
    while (stream.size() < 3000)
        stream += parts[random.bounded(int(parts.size()))];
    stream += "kg";
    const QString context = QStringLiteral("seed %1").arg(seed);
    // The destructor prints the seed whenever the test has failed, including when a QVERIFY
    // returned early from the function.
    struct SeedOnFailure {
        const QString &context;
        ~SeedOnFailure()
        {
            if (QTest::currentTestFailed())
                qWarning("%s", qPrintable(context));
        }
    } seedOnFailure{context};

    Bench bench;
    // Chunks are 1 to 39 bytes long, since bounded's upper bound is exclusive, and mid shortens
    // the last chunk to what remains.
    for (qsizetype at = 0; at < stream.size();) {
        const QByteArray chunk = stream.mid(at, random.bounded(1, 40));
        at += chunk.size();
        QVERIFY2(bench.send(chunk), qPrintable(context));
    }
    QVERIFY2(bench.send("\r"), qPrintable(context)); // "kg" came before: this completes all
    // The CR sent last is added to the stream so the comparison covers every byte sent.
    stream += "\r";

    const QString stampedEnd = " - " + stamp() + "\r\n";
    QString logged = bench.logSinceOpen();
    QVERIFY2(logged.endsWith(stampedEnd), qPrintable(context));
    // With every stamp suffix removed, the log must equal the stream decoded as UTF-8 in one
    // piece. Each byte appears once and in order, whatever the chunk boundaries.
    QCOMPARE(logged.remove(stampedEnd), QString::fromUtf8(stream));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    saveListFile(path, bench.w->Memo1->text());
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The saved file is the byte-order mark followed by Memo1's text in UTF-8.
    QCOMPARE(saved.readAll(), "\xEF\xBB\xBF" + bench.w->Memo1->text().toUtf8());
}

// Each row gives chunks and a phrase the report must contain. A "partly" row has no phrase of its
// own and is resolved in the test to the phrase for the current decimal mark.
void ReadingsTest::reportsWhyNoReadingIsCompatible_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("said");

    QTest::newRow("nothing came") << QList<QByteArray>{} << "Hiç veri gelmedi.";
    QTest::newRow("status letters stay")
        << QList<QByteArray>{"ST,GS,+  1.234kg", "\r\n", "ST,GS,+  1.234kg", "\r\n"}
        << "kalıyor: \"T\", \",\", \"G\"";
    // Ohaus: the blank after "kg" completes a reading, the CR then makes an empty one.
    QTest::newRow("a blank after the unit, partly")
        << QList<QByteArray>{"      1.234 kg",   " ", "\r", "\n      1.234 kg", " ", "\r",
                             "\n      1.234 kg", " ", "\r"}
        << "partly where a comma is the decimal mark";
    QTest::newRow("unit in capitals")
        << QList<QByteArray>{"ST,GS,+  1.234KG\r\n"} << "Birim büyük harfle \"KG\" geliyor";
    // Six bytes, NULs included, which the report must attribute to a baud rate differing from the
    // indicator's.
    QTest::newRow("wrong rate") << QList<QByteArray>{QByteArray("\x80\0\xf8\0\xfe\x80", 6)}
                                << "Portun baud hızı indikatörünkinden farklı görünüyor";
}

// Ctrl+D, or the window's context menu, opens the report; the window stays as it is.
void ReadingsTest::reportsWhyNoReadingIsCompatible()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, said);
    Bench bench;
    if (said.startsWith(u"partly"))
        said = FormatSettings::current().decimalSeparator == QStringLiteral(",")
                   ? QStringLiteral("Kısmen uyumlu")
                   : QStringLiteral("Uyumsuz");
    for (const QByteArray &chunk : chunks)
        QVERIFY(bench.send(chunk));
    // The geometry is kept so the test can show that opening the report neither moves nor resizes
    // the window.
    const QRect drawnAt = bench.w->geometry();
    bench.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(bench.w.get()));
    QTest::keyClick(bench.w.get(), Qt::Key_D, Qt::ControlModifier);
    // The report is looked up as a dialog child of the window by object name, and its text by the
    // object name of its plain text edit.
    auto *report = bench.w->findChild<QDialog *>(QStringLiteral("BenchWindow"));
    QVERIFY(report);
    QTRY_VERIFY(report->isVisible());
    const QString text =
        report->findChild<QPlainTextEdit *>(QStringLiteral("Rapor"))->toPlainText();
    QVERIFY2(text.contains(said), qPrintable(text));
    QVERIFY(!report->isModal());
    QCOMPARE(bench.w->geometry(), drawnAt);
    const auto actions = bench.w->actions();
    // The window has exactly one action, the context-menu entry that opens the report.
    QCOMPARE(actions.size(), 1);
    QCOMPARE(actions.first()->text(), QStringLiteral("Tanı ve rapor..."));
}

// Each row names a scale format and a pace, with the phrase expected under a comma decimal mark
// and under a point.
void ReadingsTest::judgesWhatEachLineDelivers_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pace");
    QTest::addColumn<QString>("withComma");
    QTest::addColumn<QString>("withPoint");
    QTest::newRow("byte by byte") << "mt-sics"
                                  << "byte"
                                  << "Uyumlu:"
                                  << "ondalık ayıracı";
    QTest::newRow("usb adapter") << "mt-sics"
                                 << "usb"
                                 << "toplu halde"
                                 << "toplu halde";
    QTest::newRow("whole lines") << "ohaus"
                                 << "line"
                                 << "toplu halde"
                                 << "toplu halde";
}

// The window on an indicator's stream as a motherboard's port, a USB adapter and a line
// collecting converter hand it over, opened in the middle of a frame: every byte is listed
// once, in order, and the report says what the check says of such a line.
void ReadingsTest::judgesWhatEachLineDelivers()
{
    QFETCH(QString, format);
    QFETCH(QString, pace);
    QFETCH(QString, withComma);
    QFETCH(QString, withPoint);
    ScaleSetup setup;
    setup.format = scaleFormat(format);
    // changeEvery 0 goes into the setup, and paceFrom's result is dereferenced, so each row must
    // name a pace it knows.
    setup.changeEvery = 0;
    setup.pace = *paceFrom(pace);
    Bench bench;
    QByteArray stream;
    // Each chunk is both sent and kept, so the log can be checked against the exact bytes that
    // went out.
    for (const QByteArray &chunk : heardBetween(setup, 0.537, 2.6, 9600, 0.003)) {
        QVERIFY(bench.send(chunk));
        stream += chunk;
    }
    const QString stamped = " - " + stamp() + "\r\n";
    const QString logged = bench.logSinceOpen().remove(stamped);
    QVERIFY(!logged.isEmpty());
    // The log without stamps must be a prefix of the bytes sent. The tail after the last completed
    // reading stays in the buffer, and nothing may be lost or repeated before it.
    QVERIFY(QString::fromLatin1(stream).startsWith(logged));
    const QString report = bench.w->diagnosisReport();
    const bool comma = FormatSettings::current().decimalSeparator == QStringLiteral(",");
    QVERIFY2(report.contains(comma ? withComma : withPoint), qPrintable(report));
}

VEZORA_TEST_MAIN(ReadingsTest)
#include "tst_readings.moc"
