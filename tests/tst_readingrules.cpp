/*
 * Tests the rules that turn a scale's raw byte stream into readings and shown text. LineBuffer
 * decides when the buffered chunks form a complete reading. TextDecoder and FileEncoder carry text
 * across chunk boundaries in a given code page. judgeReading cleans and trims one reading, and
 * timeStamp, TimeStampCache, withoutZoneAndMilliseconds, errorBoxText and programTitle shape what
 * is displayed. The decoder and encoder keep state between calls, so each test feeds one object
 * every chunk in order and ends the encoder with an empty view. The cached stamp is compared with
 * the direct one over moments chosen to expose a stale cache.
 */
#include "ErrorText.h"
#include "FormatSettings.h"
#include "Judgement.h"
#include "LineBuffer.h"
#include "ReadingCleaner.h"
#include "TextCodec.h"
#include "TimeStamp.h"

#include <QTest>

class ReadingRulesTest : public QObject {
    Q_OBJECT
private slots:
    void completesReadings_data();
    void completesReadings();
    void decodesChunks_data();
    void decodesChunks();
    void encodesTheList_data();
    void encodesTheList();
    void cleansReadings_data();
    void cleansReadings();
    void stampsTime_data();
    void stampsTime();
    void stampCacheAgreesWithStamp();
    void dropsZoneAndMilliseconds_data();
    void dropsZoneAndMilliseconds();
    void showsErrorText_data();
    void showsErrorText();
    void namesTheProgram_data();
    void namesTheProgram();
};

// The rows show when a reading completes. Once the buffer holds a lower-case "kg", even one split
// across chunks, the next chunk is appended and the whole buffer is returned. A chunk that is a
// lone carriage return completes at once, but a CR LF chunk does not. After a reading is returned
// the buffer starts empty, so "b" is left.
void ReadingRulesTest::completesReadings_data()
{
    QTest::addColumn<QStringList>("chunks");
    QTest::addColumn<QStringList>("readings"); // completed, in order
    QTest::addColumn<QString>("left");         // still buffered at the end

    QTest::newRow("kg seen before a later chunk")
        << QStringList{"12.3", "45kg", "\r\n"} << QStringList{"12.345kg\r\n"} << "";
    QTest::newRow("whole reading waits for the next chunk")
        << QStringList{"12.345kg\r\n", "  7"} << QStringList{"12.345kg\r\n  7"} << "";
    QTest::newRow("lone carriage return")
        << QStringList{"12.3", "\r"} << QStringList{"12.3\r"} << "";
    QTest::newRow("carriage return alone") << QStringList{"\r"} << QStringList{"\r"} << "";
    QTest::newRow("upper-case KG never completes")
        << QStringList{"1KG\r\n", "2KG\r\n"} << QStringList{} << "1KG\r\n2KG\r\n";
    QTest::newRow("kg split across chunks")
        << QStringList{"5k", "g", "x"} << QStringList{"5kgx"} << "";
    QTest::newRow("CR LF is not a lone CR") << QStringList{"5", "\r\n"} << QStringList{} << "5\r\n";
    QTest::newRow("buffer empties after a reading")
        << QStringList{"1kg", "a", "b"} << QStringList{"1kga"} << "b";
}

void ReadingRulesTest::completesReadings()
{
    QFETCH(QStringList, chunks);
    QFETCH(QStringList, readings);
    QFETCH(QString, left);

    // take receives both the bytes and their text; text() holds whatever has not yet formed a
    // reading.
    LineBuffer buffer;
    QStringList completed;
    for (const QString &chunk : chunks)
        if (const std::optional<QString> reading = buffer.take(chunk.toUtf8(), chunk))
            completed << *reading;
    QCOMPARE(completed, readings);
    QCOMPARE(buffer.text(), left);
}

// Registers CodePage with Qt's meta-type system so it can be a QTest column.
Q_DECLARE_METATYPE(CodePage)

void ReadingRulesTest::decodesChunks_data()
{
    QTest::addColumn<CodePage>("codePage");
    QTest::addColumn<QList<QByteArray>>("chunks");
    QTest::addColumn<QString>("text"); // everything decoded, chunk after chunk

    // Linux's, and a Windows PC's where its code page is UTF-8.
    const CodePage utf8 = CodePage::Utf8;
    QTest::newRow("UTF-8: character split in two")
        << utf8 << QList<QByteArray>{"\xc3", "\xa7"} << "ç";
    QTest::newRow("UTF-8: four bytes split one and three")
        << utf8
        << QList<QByteArray>{"a\xf0", "\x9f\x98\x80"
                                      "b"}
        << QString::fromUtf8("a\xf0\x9f\x98\x80"
                             "b");
    QTest::newRow("UTF-8: carriage return after an unfinished character")
        << utf8 << QList<QByteArray>{"12.5\xc3", "\r"} << QString::fromUtf16(u"12.5\uFFFD\r");
    QTest::newRow("UTF-8: letters after an unfinished character")
        << utf8 << QList<QByteArray>{"\xe2\x82", "xy"} << QString::fromUtf16(u"\uFFFD\uFFFDxy");
    QTest::newRow("UTF-8: byte by byte")
        << utf8 << QList<QByteArray>{"\xe2", "\x82", "z"} << QString::fromUtf16(u"\uFFFD\uFFFDz");
    QTest::newRow("UTF-8: bytes that start nothing")
        << utf8 << QList<QByteArray>{"\xff\x80", "\x80"}
        << QString::fromUtf16(u"\uFFFD\uFFFD\uFFFD");
    QTest::newRow("UTF-8: NUL kept")
        << utf8 << QList<QByteArray>{QByteArray("\0", 1)} << QString(QChar(0));
    // A Turkish Windows PC: one byte, one character.
    const CodePage turkish = CodePage::Windows1254;
    QTest::newRow("1254: Turkish letters")
        << turkish << QList<QByteArray>{"\xdd\xd0\xde\xfd\xf0\xfe"} << "İĞŞığş";
    QTest::newRow("1254: euro and quotes") << turkish << QList<QByteArray>{"\x80\x93\x94"}
                                           << QString::fromUtf16(u"\u20AC\u201C\u201D");
    QTest::newRow("1254: undefined bytes read as their C1 control")
        << turkish << QList<QByteArray>{"\x81\x9d"} << QString::fromUtf16(u"\u0081\u009D");
    QTest::newRow("1254: NULs one byte at a time")
        << turkish << QList<QByteArray>{"5", QByteArray("\0", 1), QByteArray("\0", 1), "k", "g"}
        << QString::fromUtf16(u"5\0\0kg", 5);
    // Whatever this system's code page is (under Wine in en-US, one Qt's converter reads).
    QTest::newRow("the system's: NULs one byte at a time")
        << systemCodePage()
        << QList<QByteArray>{"5", QByteArray("\0", 1), QByteArray("\0", 1), "k", "g", "\r"}
        << QString::fromUtf16(u"5\0\0kg\r", 6);
    QTest::newRow("1254: NUL ending a chunk")
        << turkish << QList<QByteArray>{QByteArray("\x02\0", 2), "\r"}
        << QString::fromUtf16(u"\x02\0\r", 3);
}

// Whatever the code page, no byte is lost and none is doubled, NUL included.
void ReadingRulesTest::decodesChunks()
{
    QFETCH(CodePage, codePage);
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(QString, text);

    // One decoder across all chunks lets an unfinished character wait for the next call; a decoder
    // per chunk could not join the split rows.
    TextDecoder decoder(codePage);
    QString decoded;
    for (const QByteArray &chunk : chunks)
        decoded += decoder.decode(chunk);
    QCOMPARE(decoded, text);
}

void ReadingRulesTest::encodesTheList_data()
{
    QTest::addColumn<CodePage>("codePage");
    QTest::addColumn<QStringList>("pieces");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("UTF-8 with its mark") << CodePage::Utf8 << QStringList{"GELEN VERİ YOK !\r\n"}
                                         << QByteArray("\xEF\xBB\xBFGELEN VER\xC4\xB0 YOK !\r\n");
    QTest::newRow("UTF-8, a character cut between pieces")
        << CodePage::Utf8
        << QStringList{QString::fromUtf16(u"a\xD83D"), QString::fromUtf16(u"\xDE00")}
        << QByteArray("\xEF\xBB\xBF"
                      "a\xF0\x9F\x98\x80");
    // A Turkish Windows writes İ as the single byte DD, with no mark.
    QTest::newRow("1254 without a mark")
        << CodePage::Windows1254 << QStringList{"GELEN VERİ YOK !\r\n", "Port Açıldı.\r\n"}
        << QByteArray("GELEN VER\xDD YOK !\r\nPort A\xE7\xFDld\xFD.\r\n");
    QTest::newRow("1254: what it lacks becomes its substitute")
        << CodePage::Windows1254 << QStringList{QString::fromUtf16(u"\u0101\u4E2D\xD83D\xDE00x")}
        << QByteArray("???x");
}

// All pieces go through one encoder, so the mark is written only before the first piece and a high
// surrogate can wait for its partner.
void ReadingRulesTest::encodesTheList()
{
    QFETCH(CodePage, codePage);
    QFETCH(QStringList, pieces);
    QFETCH(QByteArray, bytes);
    FileEncoder encoder(codePage);
    QByteArray encoded;
    for (const QString &piece : pieces)
        encoded += encoder.encode(piece);
    // The final call with an empty view is appended too, so any bytes the encoder gives only at
    // the end are compared as well.
    encoded += encoder.encode(QStringView());
    QCOMPARE(encoded, bytes);
}

// Under Turkish settings the cleaned text loses blanks, "+", "!", "S", "U", the backtick, CR LF
// pairs and one pass of lower-case "kg". Every point becomes a comma, while "-", "KG", a CR inside
// and LF CR stay. The rows show an order: "5k\r\ng" loses kg, so CR LF goes first. "5k g" and
// "5kSg" keep kg, so blanks and S go after it, and "1kkgg" shows the removal does not rescan.
void ReadingRulesTest::cleansReadings_data()
{
    QTest::addColumn<QString>("reading");
    QTest::addColumn<QString>("cleaned");
    QTest::addColumn<QString>("trimmed");

    QTest::newRow("blanks, unit and line end") << "   12.345kg\r\n"
                                               << "12,345"
                                               << "12,345";
    QTest::newRow("sign, unit and bang") << "+0001.250 kg!"
                                         << "0001,250"
                                         << "0001,250";
    QTest::newRow("tiny") << "0.0004kg"
                          << "0,0004"
                          << "0,0004";
    QTest::newRow("negative") << "-1.5kg"
                              << "-1,5"
                              << "-1,5";
    QTest::newRow("status prefix") << "ST,GS,+0012.345kg"
                                   << "T,G,0012,345"
                                   << "T,G,0012,345";
    QTest::newRow("upper-case unit") << "12.345KG"
                                     << "12,345KG"
                                     << "12,345KG";
    QTest::newRow("lone carriage return") << "\r"
                                          << ""
                                          << "";
    QTest::newRow("kg removal does not rescan") << "1kkgg"
                                                << "1kg"
                                                << "1kg";
    QTest::newRow("two readings run together") << "1.5kg\r\n2.5kg\r\n"
                                               << "1,52,5"
                                               << "1,52,5";
    QTest::newRow("lone carriage return inside") << "12\r3kg"
                                                 << "12\r3"
                                                 << "12\r3";
    QTest::newRow("blank inside k g kept apart") << "5k g"
                                                 << "5kg"
                                                 << "5kg";
    QTest::newRow("line break inside the unit") << "5k\r\ng"
                                                << "5"
                                                << "5";
    QTest::newRow("status letter inside k g kept") << "5kSg.U"
                                                   << "5kg,"
                                                   << "5kg,";
    QTest::newRow("backtick and U") << "U`7"
                                    << "7"
                                    << "7";
    QTest::newRow("controls inside the trimmed ends") << "\x01 5 \x02"
                                                      << "5"
                                                      << "5";
    QTest::newRow("LF CR is not a line end") << "5\n\r6"
                                             << "5\n\r6"
                                             << "5\n\r6";
    // The cleaned text is trimmed once more before it is read: a control character left at
    // its end by the removals must not stand in the number's way.
    QTest::newRow("control left before the unit") << "5 \x01kg"
                                                  << "5\x01"
                                                  << "5";
    QTest::newRow("control left after a status letter") << "\x02S7"
                                                        << "7"
                                                        << "7";
}

// The trimmed column comes from trimming the cleaned text again, so a control character left at
// its end (as in "5\x01") does not reach the number.
void ReadingRulesTest::cleansReadings()
{
    QFETCH(QString, reading);
    QFETCH(QString, cleaned);
    QFETCH(QString, trimmed);

    // Through the judgement, which the window and the check share.
    const Judgement judged = judgeReading(
        reading, FormatSettings::fromLocale(QLocale(QLocale::Turkish, QLocale::Turkey)));
    QCOMPARE(judged.cleanedText, cleaned);
    QCOMPARE(judged.trimmed, trimmed);
}

// Stamps show seconds but no milliseconds. A moment exactly at midnight shows the date alone, and
// one millisecond later brings back "00:00:00". en_US uses its twelve-hour pattern.
void ReadingRulesTest::stampsTime_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<QString>("stamp");

    const QDate day(2026, 3, 7);
    QTest::newRow("turkish") << "tr_TR" << QDateTime(day, QTime(14, 5, 9)) << "7.03.2026 14:05:09";
    QTest::newRow("turkish midnight") << "tr_TR" << QDateTime(day, QTime(0, 0)) << "7.03.2026";
    QTest::newRow("just after midnight")
        << "tr_TR" << QDateTime(day, QTime(0, 0, 0, 1)) << "7.03.2026 00:00:00";
    QTest::newRow("twelve-hour clock")
        << "en_US" << QDateTime(day, QTime(14, 5, 9)) << "3/7/26 2:05:09 PM";
}

void ReadingRulesTest::stampsTime()
{
    QFETCH(QString, locale);
    QFETCH(QDateTime, moment);
    QFETCH(QString, stamp);

    QCOMPARE(timeStamp(moment, FormatSettings::fromLocale(QLocale(locale))), stamp);
}

// One cache stamps a walk through moments where a kept stamp could go stale: the same
// second in another locale or time zone, midnight to the millisecond, before 1970.
void ReadingRulesTest::stampCacheAgreesWithStamp()
{
    // Builds moments at a fixed UTC offset, +3 hours unless told otherwise, so the walk does not
    // depend on the machine's time zone.
    const QDate day(2026, 3, 7);
    const auto at = [](QDate date, QTime time, int offsetHours = 3) {
        return QDateTime(date, time, Qt::OffsetFromUTC, offsetHours * 3600);
    };
    // 23:00:01 at +2 and 00:00:01 the next day at +3 are the same instant, 21:00:01 UTC, but a
    // different local time. The last two steps, -500 and 500 ms from the epoch, fall in different
    // seconds, though truncating each by 1000 gives 0.
    const struct {
        QDateTime moment;
        const char *locale;
    } walk[] = {
        {at(day, QTime(23, 59, 59, 100)), "tr_TR"},
        {at(day, QTime(23, 59, 59, 900)), "tr_TR"},
        {at(day.addDays(1), QTime(0, 0)), "tr_TR"},
        {at(day.addDays(1), QTime(0, 0, 0, 1)), "tr_TR"},
        {at(day.addDays(1), QTime(0, 0, 0, 999)), "tr_TR"},
        {at(day.addDays(1), QTime(0, 0, 0, 999)), "en_US"},
        {at(day.addDays(1), QTime(0, 0, 1)), "en_US"},
        {at(day, QTime(23, 0, 1), 2), "en_US"},
        {at(day.addDays(1), QTime(0, 0, 1)), "en_US"},
        {QDateTime::fromMSecsSinceEpoch(-500, Qt::UTC), "tr_TR"},
        {QDateTime::fromMSecsSinceEpoch(500, Qt::UTC), "tr_TR"},
    };
    // One cache object serves every step, so a stamp kept from an earlier step can only pass if it
    // still matches timeStamp.
    TimeStampCache cached;
    for (const auto &step : walk) {
        const FormatSettings settings = FormatSettings::fromLocale(QLocale(step.locale));
        QCOMPARE(cached(step.moment, settings), timeStamp(step.moment, settings));
    }
}

// The zone letter "t" and ".zzz" milliseconds are removed together with the blank or point before
// them. A "t" inside quotes is literal text and stays.
void ReadingRulesTest::dropsZoneAndMilliseconds_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("kept");

    QTest::newRow("zone") << "HH:mm:ss t"
                          << "HH:mm:ss";
    QTest::newRow("zone before marker") << "h:mm:ss AP t"
                                        << "h:mm:ss AP";
    QTest::newRow("milliseconds") << "HH:mm:ss.zzz"
                                  << "HH:mm:ss";
    QTest::newRow("quoted t kept") << "HH 'at' mm:ss"
                                   << "HH 'at' mm:ss";
}

void ReadingRulesTest::dropsZoneAndMilliseconds()
{
    QFETCH(QString, pattern);
    QFETCH(QString, kept);
    QCOMPARE(withoutZoneAndMilliseconds(pattern), kept);
}

// A full stop is added after a letter or a slash. Nothing is added after ".", ")", "!", a blank, a
// quote, or to an empty message.
void ReadingRulesTest::showsErrorText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << "Stream write error"
                            << "Stream write error.";
    QTest::newRow("full stop") << "Specified device not found (/dev/x)."
                               << "Specified device not found (/dev/x).";
    QTest::newRow("bracket") << "Read error (5), x)"
                             << "Read error (5), x)";
    QTest::newRow("bang") << "Dur!"
                          << "Dur!";
    QTest::newRow("blank") << "a "
                           << "a ";
    QTest::newRow("quote") << "a\""
                           << "a\"";
    QTest::newRow("slash sorts above") << "a/"
                                       << "a/.";
    QTest::newRow("empty") << ""
                           << "";
}

void ReadingRulesTest::showsErrorText()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(errorBoxText(message), shown);
}

// The title is the file name up to its first full stop. An all-capitals name keeps only its first
// letter upper-case, while a lower-case start is kept as it is.
void ReadingRulesTest::namesTheProgram_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");

    QTest::newRow("plain") << "/usr/bin/Vezora"
                           << "Vezora";
    QTest::newRow("upper case with extension") << "C:/x/VEZORA.EXE"
                                               << "Vezora";
    QTest::newRow("first full stop") << "/opt/my.tool.bin"
                                     << "my";
    QTest::newRow("lower case start") << "/x/vezora"
                                      << "vezora";
}

void ReadingRulesTest::namesTheProgram()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(programTitle(path), title);
}

QTEST_GUILESS_MAIN(ReadingRulesTest)
#include "tst_readingrules.moc"
