#include "CalcEdit.h"
#include "CaptionLabel.h"
#include "FormatSettings.h"
#include "KeyScript.h"
#include "MemoEdit.h"
#include "ScaleWindow.h"
#include "TestMain.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScreen>
#include <QTextLayout>
#include <QWheelEvent>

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
    void memoEditsAsATextBox_data();
    void memoEditsAsATextBox();
    void memoCopiesWhatTheScaleSent();
    void memoScrollsAndFollowsTheEnd();
    void memoDrawsTheSameAfterScrollingAsAfresh_data();
    void memoDrawsTheSameAfterScrollingAsAfresh();
    void memoShowsAHugeLine();
    void calcEditShowsValue_data();
    void calcEditShowsValue();
    void calcEditWithFocus();
    void calcEditRepeatsAValueInTheFormatsOfNow();
    void captionLabelFitsItsText();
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

void WidgetsTest::memoEditsAsATextBox_data()
{
    QTest::addColumn<QStringList>("lines"); // appended first
    QTest::addColumn<bool>("readOnly");
    // Keys: <END> end of text, <HOME> start of text, <L> <R> <SL> <SR> caret (with shift),
    // <BS> <DEL> <RET> <ALL> <CUT> <PASTE>; any other character is typed.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    QTest::newRow("typed at the end") << QStringList{"ab"} << false << "<END>cd"
                                      << "ab\r\ncd";
    QTest::newRow("Enter splits a line") << QStringList{"ab"} << false << "<HOME><R>X<RET>"
                                         << "aX\r\nb\r\n";
    QTest::newRow("backspace joins lines") << QStringList{"ab"} << false << "<END><BS>"
                                           << "ab";
    QTest::newRow("a CR LF inside a line is deleted whole")
        << QStringList{"1\r\n2"} << false << "<HOME><R><DEL>"
        << "12\r\n";
    QTest::newRow("the caret steps over a CR LF")
        << QStringList{"1\r\n2"} << false << "<HOME><R><R>x"
        << "1\r\nx2\r\n";
    QTest::newRow("select all, then type") << QStringList{"ab", "cd"} << false << "<ALL>z"
                                           << "z";
    QTest::newRow("cut and paste")
        << QStringList{"ab"} << false << "<HOME><SR><SR><CUT><END><PASTE>"
        << "\r\nab";
    QTest::newRow("selection across lines removed")
        << QStringList{"ab", "cd"} << false << "<HOME><R><SR><SR><SR><BS>"
        << "ad\r\n";
    QTest::newRow("read-only takes no typing") << QStringList{"ab"} << true << "<ALL>z<BS><RET>"
                                               << "ab\r\n";
}

void WidgetsTest::memoEditsAsATextBox()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, readOnly);
    QFETCH(QString, keys);
    QFETCH(QString, text);

    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    for (const QString &line : lines)
        memo.appendLine(line);
    memo.setReadOnly(readOnly);
    memo.setFocus();
    typeScript(&memo, keys,
               {{"<END>", Qt::Key_End, Qt::ControlModifier},
                {"<HOME>", Qt::Key_Home, Qt::ControlModifier},
                {"<SL>", Qt::Key_Left, Qt::ShiftModifier},
                {"<SR>", Qt::Key_Right, Qt::ShiftModifier},
                {"<L>", Qt::Key_Left},
                {"<R>", Qt::Key_Right},
                {"<BS>", Qt::Key_Backspace},
                {"<DEL>", Qt::Key_Delete},
                {"<RET>", Qt::Key_Return},
                {"<ALL>", Qt::Key_A, Qt::ControlModifier},
                {"<CUT>", Qt::Key_X, Qt::ControlModifier},
                {"<PASTE>", Qt::Key_V, Qt::ControlModifier}});
    QCOMPARE(memo.text(), text);
}

void WidgetsTest::memoCopiesWhatTheScaleSent()
{
    MemoEdit memo;
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    const QString reading =
        QStringLiteral("\u0002+1.5kg") + QChar(0) + QStringLiteral("\r\n\r - 7.03.2026");
    memo.appendLine(reading);
    memo.setSelection({0, 6}, {1, reading.size()});
    QCOMPARE(memo.selectedText(), QStringLiteral("VERİ YOK !\r\n") + reading);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("VERİ YOK !\r\n") + reading);
    // What it shows: the line break of the CR LF, pictures for the rest.
    QCOMPARE(memo.displayText(),
             QStringLiteral("GELEN VERİ YOK !\n\u2402+1.5kg\u2400\n\u240D - 7.03.2026\n"));
}

void WidgetsTest::memoScrollsAndFollowsTheEnd()
{
    MemoEdit memo;
    // Six whole rows of the font in use, whichever the system gives, inside the box's 4 px
    // margins: the rows then stand at the same places whether the box follows the end or
    // was scrolled, and a click on the second row's middle says which line is there.
    QTextLayout probe(QStringLiteral("line 0"), memo.font());
    probe.beginLayout();
    probe.createLine();
    probe.endLayout();
    const int row = qCeil(probe.boundingRect().height());
    memo.resize(273, 6 * row + 2 * 4 + 2 * memo.frameWidth());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    for (int i = 0; i < 100; ++i)
        memo.appendLine(QStringLiteral("line %1").arg(i));
    const int secondRow = 4 + row * 3 / 2;
    auto lineOnSecondRow = [&] {
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(10, secondRow));
        return memo.caret().line;
    };
    const qsizetype followed = lineOnSecondRow();
    QVERIFY2(followed > 90 && followed < 100, qPrintable(QString::number(followed)));
    QWheelEvent up(QPointF(20, 20), memo.mapToGlobal(QPointF(20, 20)), {}, {0, 120}, Qt::NoButton,
                   {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &up);
    QCOMPARE(lineOnSecondRow(), followed - QApplication::wheelScrollLines());
    // A new line brings the end back into view.
    memo.appendLine(QStringLiteral("line 100"));
    QCOMPARE(lineOnSecondRow(), followed + 1);
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(lineOnSecondRow(), 1);
}

void WidgetsTest::memoDrawsTheSameAfterScrollingAsAfresh_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selectAt"); // lines in, a selection is made on the last; -1: none

    QStringList mixed;
    for (int i = 0; i < 60; ++i)
        mixed << (i % 3 == 0   ? QStringLiteral("%1 kısa").arg(i)
                  : i % 3 == 1 ? QStringLiteral("%1 bir\r\niki").arg(i)
                               : QStringLiteral("%1 ").arg(i) + QString(60, u'x'));
    // Identical lines leave the screen as it is; a change among them must still show.
    QStringList steady;
    for (int i = 0; i < 60; ++i)
        steady << QStringLiteral("+  1.%1kg").arg(234 + i / 17);

    QTest::newRow("lines of one, two and three rows") << mixed << -1;
    QTest::newRow("a steady weight that changes now and then") << steady << -1;
    QTest::newRow("a steady weight under a selection") << steady << 56;
    // Taller than the view: the whole view is drawn anew, however long the line.
    QTest::newRow("a reading taller than the view")
        << (steady.mid(0, 20) << QString(5000, u'y') << steady.mid(20, 5)) << -1;
}

void WidgetsTest::memoDrawsTheSameAfterScrollingAsAfresh()
{
    QFETCH(QStringList, lines);
    QFETCH(int, selectAt);
    QWidget window;
    window.resize(300, 120);
    auto *memo = new MemoEdit(&window);
    memo->setGeometry(10, 10, 273, 99);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Painted as they come, in bursts, as from a scale.
    for (int i = 0; i < lines.size(); ++i) {
        memo->appendLine(lines[i]);
        if (i == selectAt)
            memo->setSelection({i, 1}, {i, 4});
        if (i % 2 == 1)
            QTest::qWait(20);
    }
    QTest::qWait(50);
    const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
    const QImage fresh = window.grab().toImage();
    QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32).copy(memo->geometry()),
             fresh.convertToFormat(QImage::Format_RGB32).copy(memo->geometry()));
}

void WidgetsTest::memoShowsAHugeLine()
{
    // A scale left on the wrong rate: megabytes without a blank, then "kg".
    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    const QString huge = QString(2'000'000, QChar(0xFFFD)) + QStringLiteral("kg");
    memo.appendLine(huge);
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.repaint();
    QCOMPARE(memo.text(), huge + kCrLf);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    memo.repaint();
    QTest::keyClick(&memo, Qt::Key_PageDown);
    QCOMPARE(memo.caret().line, 0);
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

    // The value set before the typing is a new value again.
    box->setValue(1250.5);
    QCOMPARE(box->text(), QStringLiteral("1.250,500"));
    QCOMPARE(box->editText(), QStringLiteral("1.250,5"));
}

// A scale repeats its weight; the box shows each repetition in the formats of its moment.
void WidgetsTest::calcEditRepeatsAValueInTheFormatsOfNow()
{
    FormatSettings::setCurrent(formatsWith(QStringLiteral(","), QStringLiteral("."), QLocale::c()));
    CalcEdit box;
    box.setValue(1250.5);
    box.setValue(1250.5);
    QCOMPARE(box.text(), QStringLiteral("1.250,500"));
    FormatSettings::setCurrent(formatsWith(QStringLiteral("."), QStringLiteral(","), QLocale::c()));
    box.setValue(1250.5);
    QCOMPARE(box.text(), QStringLiteral("1,250.500"));
    QCOMPARE(box.editText(), QStringLiteral("1,250.5"));
}

// Sizes are kept by text; one kept across a change of font would cut the text off.
void WidgetsTest::captionLabelFitsItsText()
{
    CaptionLabel label;
    const auto fits = [&label](const QString &text) {
        QLabel fresh;
        fresh.setFont(label.font());
        fresh.setText(text);
        fresh.adjustSize();
        return label.size() == fresh.size();
    };
    const QString shortText = QStringLiteral("+  1.234kg");
    const QString longText = QStringLiteral("ST,GS,+  1.234kg\r\nST,GS,+  1.234kg");
    for (const QString &text : {shortText, longText, shortText}) {
        label.setCaption(text);
        QVERIFY2(fits(text), qPrintable(text));
    }
    QFont bigger = label.font();
    bigger.setPointSize(bigger.pointSize() * 3);
    label.setFont(bigger);
    label.setCaption(longText);
    QVERIFY(fits(longText));
}

VEZORA_TEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
