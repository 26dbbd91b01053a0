#include "CalcEdit.h"
#include "FormatSettings.h"
#include "MemoEdit.h"
#include "ScaleWindow.h"
#include "TestMain.h"

#include <QLineEdit>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

} // namespace

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void memoKeepsEveryCharacter_data();
    void memoKeepsEveryCharacter();
    void memoAppendsAtTheEnd();
    void memoEndsATypedLineFirst();
    void calcEditShowsValue_data();
    void calcEditShowsValue();
    void calcEditWithFocus();
};

void WidgetsTest::memoKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("plain") << QStringLiteral("12.345kg - 7.03.2026 14:05:09");
    QTest::newRow("CR LF inside") << QStringLiteral("12.345kg\r\n - stamp");
    QTest::newRow("lone CR") << QStringLiteral("12.3\r - stamp");
    QTest::newRow("lone LF") << QStringLiteral("1\n2");
    QTest::newRow("LF CR") << QStringLiteral("1\n\r2");
    QTest::newRow("NUL and STX") << QString::fromUtf16(u"\u0002ST,GS\u0000+1kg");
    QTest::newRow("paragraph separator") << QString::fromUtf16(u"a\u2029b\u2028c");
    QTest::newRow("tab and DEL") << QString::fromUtf16(u"a\tb\u007f");
    QTest::newRow("control picture itself") << QString::fromUtf16(u"\u240d\r");
    QTest::newRow("empty") << QString();
    QTest::newRow("markup") << QStringLiteral("<b>5</b>&amp;");
}

void WidgetsTest::memoKeepsEveryCharacter()
{
    QFETCH(QString, line);
    MemoEdit memo;
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    memo.appendLine(line);
    QCOMPARE(memo.text(), QStringLiteral("GELEN VERİ YOK !") + kCrLf + line + kCrLf);
}

void WidgetsTest::memoAppendsAtTheEnd()
{
    MemoEdit memo;
    memo.appendLine(QStringLiteral("a"));
    memo.appendLine(QStringLiteral("b"));
    memo.setSelection({0, 0}, {0, 1});
    memo.appendLine(QStringLiteral("c"));
    QCOMPARE(memo.text(), QStringLiteral("a\r\nb\r\nc\r\n"));
}

void WidgetsTest::memoEndsATypedLineFirst()
{
    MemoEdit memo;
    memo.show();
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    memo.setFocus();
    memo.moveCaretToEnd();
    QTest::keyClicks(&memo, QStringLiteral("not"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("open"));
    memo.appendLine(QStringLiteral("Port Açıldı."));
    QCOMPARE(memo.text(), QStringLiteral("GELEN VERİ YOK !\r\nnot\r\nopen\r\nPort Açıldı.\r\n"));
}

void WidgetsTest::calcEditShowsValue_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("thousands");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<double>("readBack");

    QTest::newRow("start") << ","
                           << "." << 0.0 << "0,000"
                           << "" << 0.0;
    QTest::newRow("reading") << ","
                             << "." << 12.345 << "12,345"
                             << "12,345" << 12.345;
    QTest::newRow("grouped") << ","
                             << "." << 1250.5 << "1.250,500"
                             << "1.250,5" << 1250.5;
    QTest::newRow("rounded away") << ","
                                  << "." << 0.0005 << "0,001"
                                  << "0,001" << 0.001;
    QTest::newRow("below a thousandth") << ","
                                        << "." << 0.0004 << "0,000"
                                        << "0" << 0.0;
    QTest::newRow("negative") << ","
                              << "." << -1.5 << "-1,500"
                              << "-1,5" << -1.5;
    QTest::newRow("more decimals") << ","
                                   << "." << 1.23456 << "1,235"
                                   << "1,235" << 1.235;
    QTest::newRow("point locale") << "."
                                  << "," << 1234.5 << "1,234.500"
                                  << "1,234.5" << 1234.5;
}

void WidgetsTest::calcEditShowsValue()
{
    QFETCH(QString, decimal);
    QFETCH(QString, thousands);
    QFETCH(double, value);
    QFETCH(QString, shown);
    QFETCH(QString, editText);
    QFETCH(double, readBack);

    FormatSettings::setCurrent(formatsWith(decimal, thousands, QLocale::c()));
    CalcEdit box;
    box.setValue(value);
    QCOMPARE(box.text(), shown);
    QCOMPARE(box.alignment(), Qt::AlignCenter);
    QCOMPARE(box.editText(), editText);
    QCOMPARE(double(box.value()), readBack);
}

void WidgetsTest::calcEditWithFocus()
{
    FormatSettings::setCurrent(formatsWith(QStringLiteral(","), QStringLiteral("."), QLocale::c()));
    QWidget window;
    auto *box = new CalcEdit(&window);
    auto *other = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setValue(1250.5);

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("1.250,5"));
    QVERIFY(box->alignment() & Qt::AlignLeft);

    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("7,25"));
    other->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    QCOMPARE(box->text(), QStringLiteral("7,250"));
    QCOMPARE(double(box->value()), 7.25);
}

VEZORA_TEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
