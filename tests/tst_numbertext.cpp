/*
 * Data-driven QTest cases that pin down how text becomes numbers and device paths. They cover
 * tryReadNumber and readNumber on readings, formatNumber on display, tryReadInteger on decimal and
 * hex integers, and devicePath on port names that act as format patterns. Each _data slot declares
 * columns and rows, and its partner slot fetches one row per run. Every number row is checked
 * through both readers, so they agree on what is refused. A refused port name must throw
 * EVaCommError with a message that quotes the name.
 */
#include "EVaCommError.h"
#include "FormatSettings.h"
#include "IntegerText.h"
#include "NumberText.h"
#include "PortName.h"
#include "RunFormats.h"

#include <QTest>

#include <cmath>

// QTest runs the private slots in declaration order, and each slot ending in _data feeds rows to
// the slot of the same name without the suffix.
class NumberTextTest : public QObject {
    Q_OBJECT
private slots:
    void readsNumbers_data();
    void readsNumbers();
    void readsExtremes();
    void formatsNumbers_data();
    void formatsNumbers();
    void readsIntegers_data();
    void readsIntegers();
    void formatsPortNames_data();
    void formatsPortNames();
    void namesWindowsDevices_data();
    void namesWindowsDevices();
};

// Rows give the decimal separator, the text, whether it is accepted and the value expected. Blanks
// around the number are allowed, and so are a lone separator or "-," (both zero) and an exponent
// letter with no digits. Grouping, units and status letters are not.
void NumberTextTest::readsNumbers_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");

    const QString comma = QStringLiteral(",");
    const QString point = QStringLiteral(".");
    QTest::newRow("comma fraction") << comma << "12,345" << true << 12.345;
    QTest::newRow("leading zeros") << comma << "0001,250" << true << 1.25;
    QTest::newRow("tiny") << comma << "0,0004" << true << 0.0004;
    QTest::newRow("negative") << comma << "-1,5" << true << -1.5;
    QTest::newRow("plus sign") << comma << "+7" << true << 7.0;
    QTest::newRow("blanks around") << comma << "  3,5  " << true << 3.5;
    QTest::newRow("lone separator") << comma << "," << true << 0.0;
    QTest::newRow("minus and separator") << comma << "-," << true << 0.0;
    QTest::newRow("separator then digits") << comma << ",5" << true << 0.5;
    QTest::newRow("digits then separator") << comma << "5," << true << 5.0;
    QTest::newRow("exponent") << comma << "1,5E3" << true << 1500.0;
    QTest::newRow("lower-case exponent") << comma << "2e-2" << true << 0.02;
    QTest::newRow("exponent without digits") << comma << "1E" << true << 1.0;
    // The exponent stops once it reaches 500. "1E5000" reads 5, 50, 500 and stops, so the last 0
    // is left over and the text is refused. "1E4999" reads 4, 49, 499, 4999, stops with nothing
    // left, and is refused because the value overflows.
    QTest::newRow("digit after the stop") << comma << "1E5000" << false << 0.0;
    QTest::newRow("overflow") << comma << "1E4999" << false << 0.0;
    // Underflow is accepted as zero while overflow is refused, so the two rows differ only in the
    // exponent's sign.
    QTest::newRow("underflow is zero") << comma << "1E-4999" << true << 0.0;
    // Answered without converting all the digits: the range decides, and its edges convert.
    QTest::newRow("ten thousand digits overflow") << comma << QString(10'000, u'9') << false << 0.0;
    // Five thousand zeros after the separator put the final 1 far below the smallest value, so the
    // text reads as zero instead of being refused.
    QTest::newRow("digits far below the smallest")
        << comma << QStringLiteral("-0,") + QString(5'000, u'0') + QStringLiteral("1") << true
        << 0.0;
    // By their row names these two sit just past the two ends of the range: overflow is refused,
    // and the tiny value is accepted as zero.
    QTest::newRow("just above the largest") << comma << "1E4933" << false << 0.0;
    QTest::newRow("just below the smallest") << comma << "9E-4990" << true << 0.0;
    // Four thousand zeros and a 1 give 1E-4001, and E4000 brings that back to 0.1. Many digits
    // alone do not make a text refused when its value is in range.
    QTest::newRow("many digits that fit")
        << comma << QStringLiteral("0,") + QString(4'000, u'0') + QStringLiteral("1E4000") << true
        << 0.1;
    QTest::newRow("empty") << comma << "" << false << 0.0;
    QTest::newRow("sign alone") << comma << "-" << false << 0.0;
    // Tab and carriage return are not among the blanks trimmed around a number, so those rows are
    // refused like the unit and the thousands separator.
    QTest::newRow("point with comma settings") << comma << "12.345" << false << 0.0;
    QTest::newRow("status letters") << comma << "T,G,0012,345" << false << 0.0;
    QTest::newRow("unit left") << comma << "12,345KG" << false << 0.0;
    QTest::newRow("thousands separator") << comma << "1.250,5" << false << 0.0;
    QTest::newRow("tab") << comma << "\t5" << false << 0.0;
    QTest::newRow("carriage return") << comma << "5\r" << false << 0.0;
    // INF and NAN are refused here, although strtod accepts such words.
    QTest::newRow("inf") << comma << "INF" << false << 0.0;
    QTest::newRow("nan") << comma << "NAN" << false << 0.0;
    QTest::newRow("two readings run together") << comma << "12,345kg12,345" << false << 0.0;
    QTest::newRow("exponent alone") << comma << "E5" << false << 0.0;
    // With "." as the separator the comma text is refused, while whole numbers read the same under
    // both settings.
    QTest::newRow("point settings, comma text") << point << "12,345" << false << 0.0;
    QTest::newRow("point settings, whole") << point << "1250" << true << 1250.0;
    QTest::newRow("point settings, fraction") << point << "12.5" << true << 12.5;
}

// Runs each row through tryReadNumber for the value and through readNumber for the zero-on-refusal
// contract.
void NumberTextTest::readsNumbers()
{
    QFETCH(QString, separator);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);

    const auto read = tryReadNumber(text, separator);
    QCOMPARE(read.has_value(), accepted);
    // A double literal such as 12.345 is not exact, so the extended read is compared within a
    // relative 1e-15. For 12.345 that allows about 1.2e-14, and for an expected zero the read must
    // be exactly zero.
    const auto expected = static_cast<long double>(value);
    if (accepted)
        QVERIFY(std::fabs(*read - expected) <= std::fabs(expected) * 1e-15L);
    // readNumber gives zero for refused text, so its result must be zero exactly when the text is
    // refused or its value is zero.
    QCOMPARE(readNumber(text, formatsWith(separator, QString(), QLocale::c())) == 0,
             !accepted || expected == 0);
}

// Checks that the reader keeps more range than a double, above and below, and how the exponent's
// early stop plays out.
void NumberTextTest::readsExtremes()
{
    // Extended precision: more than a double holds, in both directions.
    QVERIFY(tryReadNumber(u"1E400", u",").has_value());
    QVERIFY(*tryReadNumber(u"1E-400", u",") > 0);
    // The exponent stops once it reaches 500, so its last digit read may carry it past.
    QCOMPARE(*tryReadNumber(u"1E500", u","), 1e500L);
    // For 999 the digits read 9, 99, 999, and the stop comes only after the last digit, so the
    // whole exponent counts and the result equals 1e999L.
    QCOMPARE(*tryReadNumber(u"1E999", u","), 1e999L);
}

// Three decimals throughout. Exactly keeps trailing zeros, and AtMost drops them, along with the
// separator when nothing is left. The rows expect half to round away from zero, and a negative
// value that rounds to zero loses its sign ("0,000"). 9.9996 carries to "10,000", and 1e20
// switches to exponent form.
void NumberTextTest::formatsNumbers_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("exactly");
    QTest::addColumn<QString>("atMost");

    QTest::newRow("zero") << 0.0 << "0,000"
                          << "0";
    QTest::newRow("reading") << 12.345 << "12,345"
                             << "12,345";
    QTest::newRow("trailing zeros") << 1.25 << "1,250"
                                    << "1,25";
    QTest::newRow("whole") << 1250.0 << "1.250,000"
                           << "1.250";
    QTest::newRow("millions") << 1234567.0 << "1.234.567,000"
                              << "1.234.567";
    QTest::newRow("negative") << -1.5 << "-1,500"
                              << "-1,5";
    QTest::newRow("half rounds up") << 0.0005 << "0,001"
                                    << "0,001";
    QTest::newRow("below half") << 0.0004 << "0,000"
                                << "0";
    QTest::newRow("negative half rounds away") << -2.0005 << "-2,001"
                                               << "-2,001";
    QTest::newRow("negative rounds to zero") << -0.0001 << "0,000"
                                             << "0";
    QTest::newRow("carry") << 9.9996 << "10,000"
                           << "10";
    QTest::newRow("huge") << 1e20 << "1E+20"
                          << "1E+20";
}

void NumberTextTest::formatsNumbers()
{
    QFETCH(double, value);
    QFETCH(QString, exactly);
    QFETCH(QString, atMost);

    // Comma decimal, point grouping and the C locale are given explicitly, so every row expects
    // these separators.
    const FormatSettings s = formatsWith(QStringLiteral(","), QStringLiteral("."), QLocale::c());
    QCOMPARE(formatNumber(value, 3, Decimals::Exactly, s), exactly);
    QCOMPARE(formatNumber(value, 3, Decimals::AtMost, s), atMost);
}

// Leading blanks and a sign are allowed, but trailing blanks are not. Hex takes "$", "x" or "0X"
// and is read as a 32-bit pattern, so "$FFFFFFFF" is -1. Nine hex digits are too wide, and the
// decimal range is exactly that of int.
void NumberTextTest::readsIntegers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "19200" << true << 19200;
    QTest::newRow("list entry") << "9600" << true << 9600;
    QTest::newRow("plus") << "+9600" << true << 9600;
    QTest::newRow("minus") << "-1" << true << -1;
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("leading blanks") << "  19200" << true << 19200;
    QTest::newRow("leading zeros") << "009600" << true << 9600;
    QTest::newRow("dollar hex") << "$2580" << true << 9600;
    QTest::newRow("x hex") << "x2580" << true << 9600;
    QTest::newRow("0x hex") << "0X2580" << true << 9600;
    QTest::newRow("hex pattern is signed") << "$FFFFFFFF" << true << -1;
    QTest::newRow("negated hex") << "-$10" << true << -16;
    QTest::newRow("largest") << "2147483647" << true << 2147483647;
    QTest::newRow("smallest") << "-2147483648" << true << int(-2147483647 - 1);
    QTest::newRow("too large") << "2147483648" << false << 0;
    QTest::newRow("hex too wide") << "$100000000" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("point") << "9.600" << false << 0;
    QTest::newRow("trailing blank") << "19200 " << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blank") << " " << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("dollar alone") << "$" << false << 0;
    QTest::newRow("bad hex digit") << "$12G" << false << 0;
}

void NumberTextTest::readsIntegers()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(int, value);

    const auto read = tryReadInteger(text);
    QCOMPARE(read.has_value(), accepted);
    // Only accepted rows compare the value; the 0 in refused rows is never read.
    if (accepted)
        QCOMPARE(*read, value);
}

// A name is a format given the single integer argument 0, and a name not starting with "/" gets
// "/dev/" before it. "x%-3dy" gives "x", then "0" padded on the right to width 3, then "y". The
// "0:" index reuses that one argument, and anything needing a string, a float, a second argument
// or a width from the argument is refused.
void NumberTextTest::formatsPortNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path"); // empty: the name is refused

    QTest::newRow("com name") << "COM3"
                              << "/dev/COM3";
    QTest::newRow("two digits") << "COM12"
                                << "/dev/COM12";
    QTest::newRow("linux name") << "ttyUSB0"
                                << "/dev/ttyUSB0";
    QTest::newRow("below dev") << "pts/4"
                               << "/dev/pts/4";
    QTest::newRow("absolute") << "/dev/ttyS0"
                              << "/dev/ttyS0";
    QTest::newRow("empty") << ""
                           << "/dev/";
    QTest::newRow("integer specifier") << "ttyS%d"
                                       << "/dev/ttyS0";
    QTest::newRow("percent sign") << "a%%b"
                                  << "/dev/a%b";
    QTest::newRow("width") << "x%3d"
                           << "/dev/x  0";
    QTest::newRow("left width") << "x%-3dy"
                                << "/dev/x0  y";
    QTest::newRow("precision") << "x%.2u"
                               << "/dev/x00";
    QTest::newRow("hex") << "x%X"
                         << "/dev/x0";
    QTest::newRow("index") << "x%0:d%0:d"
                           << "/dev/x00";
    QTest::newRow("string specifier") << "COM%s"
                                      << "";
    QTest::newRow("float specifier") << "COM%f"
                                     << "";
    QTest::newRow("second argument") << "%d%d"
                                     << "";
    QTest::newRow("width from argument uses it") << "%*d"
                                                 << "";
    QTest::newRow("percent at end") << "COM%"
                                    << "";
    QTest::newRow("unknown type") << "COM%q"
                                  << "";
}

// Accepted rows ask explicitly for the Linux namespace. Refused rows use the default namespace and
// must throw, with the message quoting the name.
void NumberTextTest::formatsPortNames()
{
    QFETCH(QString, name);
    QFETCH(QString, path);

    if (!path.isEmpty()) {
        QCOMPARE(devicePath(name, DeviceNamespace::Linux), path);
        return;
    }
    try {
        devicePath(name);
        // Reached only if devicePath returned instead of throwing.
        QFAIL("the name was accepted");
    } catch (const EVaCommError &e) {
        QCOMPARE(QString::fromUtf8(e.what()),
                 QStringLiteral("Format '%1' invalid or incompatible with argument").arg(name));
    }
}

// Under the Windows namespace every name gets the "\\.\" prefix, even an empty name or one that
// starts with a slash.
void NumberTextTest::namesWindowsDevices_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::newRow("com name") << "COM3"
                              << "\\\\.\\COM3";
    QTest::newRow("two digits") << "COM12"
                                << "\\\\.\\COM12";
    QTest::newRow("integer specifier") << "COM%d"
                                       << "\\\\.\\COM0";
    // The system refuses the namespace alone: an open failure, as the window shows it.
    QTest::newRow("empty") << ""
                           << "\\\\.\\";
    QTest::newRow("a slash is no path there") << "/dev/ttyS0"
                                              << "\\\\.\\/dev/ttyS0";
}

// Windows' rule, on either system: every name in the device namespace.
void NumberTextTest::namesWindowsDevices()
{
    QFETCH(QString, name);
    QFETCH(QString, path);
    QCOMPARE(devicePath(name, DeviceNamespace::Windows), path);
}

// QTEST_GUILESS_MAIN builds main on a QCoreApplication, and the moc include supplies the
// meta-object code for a Q_OBJECT class declared in this .cpp file.
QTEST_GUILESS_MAIN(NumberTextTest)
#include "tst_numbertext.moc"
