// What the technician's bench shows, without a window: the bytes as a hex view with the
// readings' ends marked, kept in bounded memory, and the live figures.
#include "ByteHistory.h"
#include "LiveStatus.h"
#include "ReadingPipeline.h"

#include <QTest>

class BenchRulesTest : public QObject {
    Q_OBJECT
private slots:
    void showsBytesAsAHexView_data();
    void showsBytesAsAHexView();
    void marksWhereTheRulesEndedReadings();
    void keepsBoundedMemoryWhateverComes();
    void showsTheLiveFigures_data();
    void showsTheLiveFigures();
};

void BenchRulesTest::showsBytesAsAHexView_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("dump");

    QTest::newRow("a frame") << QByteArray("ST,+1.2kg\r\n")
                             << "00000000  53 54 2C 2B 31 2E 32 6B 67 0D 0A                 "
                                "ST,+1.2kg<CR><LF>\n";
    QTest::newRow("framing and NUL")
        << QByteArray("\x02"
                      "5\x03\x00",
                      4)
        << "00000000  02 35 03 00                                      "
           "<STX>5<ETX><NUL>\n";
    QTest::newRow("outside ASCII, DEL, XON")
        << QByteArray("\xDE\x7F\x11")
        << QString::fromUtf8("00000000  DE 7F 11                                         "
                             "\u00B7<DEL><XON>\n");
    QTest::newRow("a second row")
        << QByteArray(17, 'a')
        << "00000000  61 61 61 61 61 61 61 61 61 61 61 61 61 61 61 61  "
           "aaaaaaaaaaaaaaaa\n"
           "00000010  61                                               a\n";
}

void BenchRulesTest::showsBytesAsAHexView()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, dump);
    ByteHistory history;
    history.received(bytes);
    QCOMPARE(byteDump(history), dump);
}

// The rules end a reading at the chunk that completes it: the mark stands after that chunk's
// last byte, in the hex and in the text.
void BenchRulesTest::marksWhereTheRulesEndedReadings()
{
    ReadingPipeline pipeline;
    QVERIFY(!pipeline.take("1kg\r\n"));
    QVERIFY(pipeline.take("2kg\r\n")); // the buffer held "kg": this chunk completes it
    QVERIFY(!pipeline.take("3"));
    QCOMPARE(byteDump(pipeline.recentBytes()),
             QStringLiteral("00000000  31 6B 67 0D 0A 32 6B 67 0D 0A|33                 "
                            "1kg<CR><LF>2kg<CR><LF>|3\n"));
}

void BenchRulesTest::keepsBoundedMemoryWhateverComes()
{
    ByteHistory history(1000);
    for (int i = 0; i < 10'000; ++i) {
        history.received(QByteArray(97, char('a' + i % 26)));
        history.readingEnded();
    }
    QCOMPARE(history.total(), 970'000);
    QVERIFY(history.kept().size() <= 2000);
    QVERIFY(history.readingEnds().size() <= 2000 / 97 + 1);
    QCOMPARE(history.readingEnds().back(), 970'000);
    // Asked for the last 64 bytes: whole rows from a multiple of 16, the rest left out.
    const QStringList rows = byteDump(history, 64).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(rows.size(), 4);
    QVERIFY(rows.first().startsWith(QStringLiteral("000eccd0")));
    QVERIFY(rows.last().endsWith(u'|'));
}

void BenchRulesTest::showsTheLiveFigures_data()
{
    QTest::addColumn<QByteArray>("stream");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("nothing yet") << QByteArray() << true
                                 << QStringList{"Port: /dev/ttyUSB0, 9600 baud, 8N1, açık",
                                                "Gelen bayt: 0", "Okuma: 0",
                                                "Kararlı ve uyumlu: 0 / 0", "Henüz bayt gelmedi."};
    // Byte by byte, as a UART hands them over: each reading ends at the CR after "kg".
    QTest::newRow("a steady scale")
        << QByteArray("S S      1.234 kg\r\n").repeated(10) << false
        << QStringList{"Port: /dev/ttyUSB0, 9600 baud, 8N1, kapalı", "Gelen bayt: 190", "Okuma: 10",
                       "Kararlı ve uyumlu: 9 / 9", "Son bayttan beri: 0,4 s"};
}

void BenchRulesTest::showsTheLiveFigures()
{
    QFETCH(QByteArray, stream);
    QFETCH(bool, open);
    QFETCH(QStringList, lines);
    ReadingPipeline pipeline;
    const FormatSettings settings = FormatSettings::fromLocale(QLocale(QStringLiteral("tr_TR")));
    for (const char byte : stream)
        pipeline.receive(QByteArray(1, byte), settings);
    LineState line{QStringLiteral("/dev/ttyUSB0"), 9600, open, std::nullopt};
    if (!stream.isEmpty())
        line.millisecondsSinceLastByte = 420;
    const QStringList shown = liveStatus(pipeline.seen(), Verdict::Undecided, line).split(u'\n');
    for (const QString &expected : lines)
        QVERIFY2(shown.contains(expected), qPrintable(shown.join(u" / ")));
}

QTEST_GUILESS_MAIN(BenchRulesTest)
#include "tst_benchrules.moc"
