// The list box as an operator uses it: what it keeps, the keys and the mouse, scrolling back
// while readings come in, undo, the primary selection, and what a screen reader is told.
#include "KeyScript.h"
#include "MemoEdit.h"
#include "RepaintThrottle.h"
#include "TestMain.h"

#include <QAccessible>
#include <QAccessibleTextInterface>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QScreen>
#include <QStyleHints>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>

#include <QtMath>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Rows of the font in use, whichever the system gives, inside the box's 4 px margins: the rows
// then stand at the same places whether the box follows the end or was scrolled.
int rowHeightOf(const MemoEdit &memo)
{
    // One line laid out in the memo's own font, with no width to wrap it, gives the height of a
    // single row; qCeil rounds a fractional height up to whole pixels, so a box sized to six such
    // rows shows six rows and no part of a seventh.
    QTextLayout probe(QStringLiteral("line 0"), memo.font());
    probe.beginLayout();
    probe.createLine();
    probe.endLayout();
    return qCeil(probe.boundingRect().height());
}

// Turns the mouse wheel over the viewport, where the scroll area takes its wheel events. 120 units
// of angle delta make one notch in Qt's convention: a positive count turns the view back toward
// the start, and a negative one turns it on toward the end.
void wheel(MemoEdit &memo, int notches)
{
    QWheelEvent turned(QPointF(20, 20), memo.mapToGlobal(QPointF(20, 20)), {}, {0, 120 * notches},
                       Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(memo.viewport(), &turned);
}

// Searches the stored lines in order and returns the first line that holds the text, with its
// column counted in stored characters. It returns {-1, -1} when no line holds it. A text that runs
// across a stored line break is never found, since each line is searched on its own.
MemoEdit::Position positionOf(const MemoEdit &memo, const QString &text)
{
    for (qsizetype line = 0; line < memo.document().lineCount(); ++line)
        if (const qsizetype column = memo.document().line(line).indexOf(text); column >= 0)
            return {line, column};
    return {-1, -1};
}

// Every change a screen reader would be told of, as "insert 12 text", "remove 3 x", "caret 5".
struct Heard {
    // One entry for each update, in the order Qt sends them, written in the same words the tests
    // compare against.
    QStringList events;
    // The update handler is a lambda that captures nothing, so it reaches the recorder only
    // through this pointer. Only one Heard can listen at a time: a second one would take the
    // events away from the first.
    static Heard *current;
    Heard()
    {
        current = this;
        // Replaces the accessibility update handler for as long as this object lives, so that
        // every update sent from the memo comes here.
        QAccessible::installUpdateHandler([](QAccessibleEvent *event) {
            // Updates that come after the destructor has cleared the pointer are dropped instead
            // of being written through a dangling pointer.
            if (!current)
                return;
            switch (event->type()) {
            case QAccessible::TextInserted: {
                // The event's type tells which subclass was sent, so the cast reads the position
                // and the text of the insert.
                const auto *e = static_cast<QAccessibleTextInsertEvent *>(event);
                current->events << QStringLiteral("insert %1 %2")
                                       .arg(e->changePosition())
                                       .arg(e->textInserted());
                break;
            }
            case QAccessible::TextRemoved: {
                const auto *e = static_cast<QAccessibleTextRemoveEvent *>(event);
                current->events << QStringLiteral("remove %1 %2")
                                       .arg(e->changePosition())
                                       .arg(e->textRemoved());
                break;
            }
            case QAccessible::TextCaretMoved:
                // Only the caret's new offset is kept, which is enough to check that the caret
                // lands after each insertion.
                current->events
                    << QStringLiteral("caret %1")
                           .arg(static_cast<QAccessibleTextCursorEvent *>(event)->cursorPosition());
                break;
            // Every other kind of update is ignored, so the list holds only inserts, removals and
            // caret moves.
            default:
                break;
            }
        });
    }
    ~Heard()
    {
        // The pointer is cleared before the handler is taken away, so an update sent in between is
        // dropped rather than recorded into a destroyed object.
        current = nullptr;
        QAccessible::installUpdateHandler(nullptr);
    }
};
Heard *Heard::current = nullptr;

} // namespace

class MemoEditTest : public QObject {
    Q_OBJECT
private slots:
    void memoKeepsEveryCharacter_data();
    void memoKeepsEveryCharacter();
    void memoAppendsAtTheEnd();
    void memoEndsATypedLineFirst();
    void memoEditsAsATextBox_data();
    void memoEditsAsATextBox();
    void memoUndoesOnlyTheOperatorsEdits();
    void memoUndoesAnEditAReadingFollowed_data();
    void memoUndoesAnEditAReadingFollowed();
    void memoOffersTheTextBoxMenu_data();
    void memoOffersTheTextBoxMenu();
    void memoCopiesWhatTheScaleSent();
    void memoSelectsWithTheMouse();
    void memoUsesThePrimarySelection();
    void memoScrollsAndFollowsTheEnd();
    void memoScrollsWhileDraggingPastTheEdge();
    void memoDrawsTheSameAfterScrollingAsAfresh_data();
    void memoDrawsTheSameAfterScrollingAsAfresh();
    void memoShowsAHugeLine();
    void documentKeepsOffsetsAndUndoThroughRandomEdits_data();
    void documentKeepsOffsetsAndUndoThroughRandomEdits();
    void memoTellsAScreenReaderOfEachReading();
    void memoAnswersAScreenReader();
};

// Lines that hold line breaks of every kind, control characters, Unicode separators, markup and
// nothing at all: none of them may be changed, dropped or interpreted on their way into the stored
// text.
void MemoEditTest::memoKeepsEveryCharacter_data()
{
    QTest::addColumn<QString>("line");

    QTest::newRow("plain") << QStringLiteral("12.345kg - 7.03.2026 14:05:09");
    // A CR LF inside an appended line stays inside that one line, and the CR LF that appendLine
    // adds comes after it.
    QTest::newRow("CR LF inside") << QStringLiteral("12.345kg\r\n - stamp");
    QTest::newRow("lone CR") << QStringLiteral("12.3\r - stamp");
    QTest::newRow("lone LF") << QStringLiteral("1\n2");
    QTest::newRow("LF CR") << QStringLiteral("1\n\r2");
    QTest::newRow("NUL and STX") << QString::fromUtf16(u"\u0002ST,GS\u0000+1kg");
    QTest::newRow("paragraph separator") << QString::fromUtf16(u"a\u2029b\u2028c");
    QTest::newRow("tab and DEL") << QString::fromUtf16(u"a\tb\u007f");
    QTest::newRow("control picture itself") << QString::fromUtf16(u"\u240d\r");
    // An empty line still gets its own CR LF, so the stored text gains a blank line.
    QTest::newRow("empty") << QString();
    // Markup is kept as plain characters and is never rendered or unescaped.
    QTest::newRow("markup") << QStringLiteral("<b>5</b>&amp;");
}

void MemoEditTest::memoKeepsEveryCharacter()
{
    QFETCH(QString, line);
    MemoEdit memo;
    // A header line goes first, so the line under test is never the first one, and its CR LF must
    // sit between the two lines.
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    memo.appendLine(line);
    QCOMPARE(memo.text(), QStringLiteral("GELEN VERİ YOK !") + kCrLf + line + kCrLf);
}

void MemoEditTest::memoAppendsAtTheEnd()
{
    MemoEdit memo;
    memo.appendLine(QStringLiteral("a"));
    memo.appendLine(QStringLiteral("b"));
    // A selection on the first line has no bearing on where a reading goes: appendLine always
    // writes at the end of the text.
    memo.setSelection({0, 0}, {0, 1});
    memo.appendLine(QStringLiteral("c"));
    QCOMPARE(memo.text(), QStringLiteral("a\r\nb\r\nc\r\n"));
}

void MemoEditTest::memoEndsATypedLineFirst()
{
    MemoEdit memo;
    memo.show();
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    memo.setFocus();
    memo.moveCaretToEnd();
    // The operator types after the last line break and leaves "open" without a line end.
    // appendLine must end that line first, or the reading would run on after "open" on the same
    // line.
    QTest::keyClicks(&memo, QStringLiteral("not"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("open"));
    memo.appendLine(QStringLiteral("Port Açıldı."));
    QCOMPARE(memo.text(), QStringLiteral("GELEN VERİ YOK !\r\nnot\r\nopen\r\nPort Açıldı.\r\n"));
}

void MemoEditTest::memoEditsAsATextBox_data()
{
    QTest::addColumn<QStringList>("lines"); // appended first
    QTest::addColumn<bool>("readOnly");
    // Keys: <END> end of text, <HOME> start of text, <L> <R> <SL> <SR> caret (with shift),
    // <BS> <DEL> <RET> <ALL> <CUT> <PASTE> <UNDO> <REDO> (Ctrl+Y) <REDO2> (Ctrl+Shift+Z); any
    // other character is typed.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");

    // Typed text after the final CR LF becomes a new, unfinished last line that has no line end of
    // its own.
    QTest::newRow("typed at the end") << QStringList{"ab"} << false << "<END>cd"
                                      << "ab\r\ncd";
    // Ctrl+Home and one step to the right put the caret after "a"; Return inserts a CR LF there,
    // which splits "aXb" into two lines.
    QTest::newRow("Enter splits a line") << QStringList{"ab"} << false << "<HOME><R>X<RET>"
                                         << "aX\r\nb\r\n";
    // Backspace at the end takes away the whole CR LF pair, not only its LF, so the text ends in
    // "ab" with no break.
    QTest::newRow("backspace joins lines") << QStringList{"ab"} << false << "<END><BS>"
                                           << "ab";
    // A CR LF kept inside a reading counts as one character for the caret: a single Delete after
    // "1" removes both of its bytes.
    QTest::newRow("a CR LF inside a line is deleted whole")
        << QStringList{"1\r\n2"} << false << "<HOME><R><DEL>"
        << "12\r\n";
    // One Right step moves past both bytes of the CR LF, so "x" lands before "2" and never between
    // the CR and the LF.
    QTest::newRow("the caret steps over a CR LF")
        << QStringList{"1\r\n2"} << false << "<HOME><R><R>x"
        << "1\r\nx2\r\n";
    QTest::newRow("select all, then type") << QStringList{"ab", "cd"} << false << "<ALL>z"
                                           << "z";
    // Two shifted steps select "ab" and Cut leaves only its line break behind; pasting at the end
    // then puts "ab" after that break.
    QTest::newRow("cut and paste")
        << QStringList{"ab"} << false << "<HOME><SR><SR><CUT><END><PASTE>"
        << "\r\nab";
    // After "a", three shifted steps select "b", the line break (one step) and "c", and Backspace
    // joins what is left into "ad".
    QTest::newRow("selection across lines removed")
        << QStringList{"ab", "cd"} << false << "<HOME><R><SR><SR><SR><BS>"
        << "ad\r\n";
    // Read-only blocks every key that would change the text, Select All included in its effect:
    // the typed "z", Backspace and Return change nothing.
    QTest::newRow("read-only takes no typing") << QStringList{"ab"} << true << "<ALL>z<BS><RET>"
                                               << "ab\r\n";
    // A whole run of typing, the space included, is one undo step.
    QTest::newRow("a typed word is undone at once")
        << QStringList{"ab"} << false << "<END>cd ef<UNDO>"
        << "ab\r\n";
    QTest::newRow("undo, then redo") << QStringList{"ab"} << false << "<END>cd<UNDO><REDO>"
                                     << "ab\r\ncd";
    QTest::newRow("Ctrl+Shift+Z redoes too") << QStringList{"ab"} << false << "<END>cd<UNDO><REDO2>"
                                             << "ab\r\ncd";
    // Moving the caret closes the current undo step, so Undo takes back only the "x" typed after
    // the move and leaves "cd".
    QTest::newRow("a moved caret starts a new step")
        << QStringList{"ab"} << false << "<END>cd<L>x<UNDO>"
        << "ab\r\ncd";
    QTest::newRow("undo brings back lines removed")
        << QStringList{"ab", "cd"} << false << "<ALL><BS><UNDO>"
        << "ab\r\ncd\r\n";
    QTest::newRow("undo takes back a line break typed")
        << QStringList{"ab"} << false << "<HOME><R><RET><UNDO>"
        << "ab\r\n";
    // After Undo the inner CR LF is back inside its line and the line's own CR LF follows it, so
    // Ctrl+End puts "x" on a new line after both.
    QTest::newRow("a CR LF inside a line comes back inside it")
        << QStringList{"1\r\n2"} << false << "<ALL><DEL><UNDO><END>x"
        << "1\r\n2\r\nx";
    QTest::newRow("undo of a cut") << QStringList{"ab"} << false << "<HOME><SR><CUT><UNDO>"
                                   << "ab\r\n";
    // Typing after Undo empties the redo history, so Redo does nothing and "cd" never comes back.
    QTest::newRow("a new edit ends the redo")
        << QStringList{"ab"} << false << "<END>cd<UNDO>x<REDO>"
        << "ab\r\nx";
    // Undo and Redo with nothing typed leave the appended text as it was.
    QTest::newRow("nothing to undo") << QStringList{"ab"} << false << "<UNDO><REDO>"
                                     << "ab\r\n";
    QTest::newRow("read-only has nothing to undo") << QStringList{"ab"} << true << "<ALL>z<UNDO>"
                                                   << "ab\r\n";
}

void MemoEditTest::memoEditsAsATextBox()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, readOnly);
    QFETCH(QString, keys);
    QFETCH(QString, text);

    MemoEdit memo;
    // A fixed size keeps the wrapping of rows and the caret's steps the same on every machine.
    memo.resize(273, 99);
    memo.show();
    for (const QString &line : lines)
        memo.appendLine(line);
    // Read-only is set after the lines have been appended, so only the keys feel it.
    memo.setReadOnly(readOnly);
    memo.setFocus();
    // Each bracketed token in the script is sent as the key and modifiers paired with it here;
    // every other character is typed as it is.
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
                {"<PASTE>", Qt::Key_V, Qt::ControlModifier},
                {"<UNDO>", Qt::Key_Z, Qt::ControlModifier},
                {"<REDO>", Qt::Key_Y, Qt::ControlModifier},
                {"<REDO2>", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier}});
    QCOMPARE(memo.text(), text);
}

void MemoEditTest::memoCopiesWhatTheScaleSent()
{
    MemoEdit memo;
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    const QString reading =
        QStringLiteral("\u0002+1.5kg") + QChar(0) + QStringLiteral("\r\n\r - 7.03.2026");
    memo.appendLine(reading);
    // Positions are {line, column} in the stored text. Column 6 of the header falls just before
    // "VERİ", and the reading's size is the column at its line's end, so the selection covers the
    // tail of the header, its line break and the whole reading.
    memo.setSelection({0, 6}, {1, reading.size()});
    QCOMPARE(memo.selectedText(), QStringLiteral("VERİ YOK !\r\n") + reading);
    memo.setFocus();
    // Ctrl+C copies the stored characters as they are, the NUL and the lone CR included, and never
    // the pictures drawn for them.
    QTest::keyClick(&memo, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("VERİ YOK !\r\n") + reading);
    // What it shows: the line break of the CR LF, pictures for the rest.
    QCOMPARE(memo.displayText(),
             QStringLiteral("GELEN VERİ YOK !\n\u2402+1.5kg\u2400\n\u240D - 7.03.2026\n"));
}

void MemoEditTest::memoScrollsAndFollowsTheEnd()
{
    MemoEdit memo;
    const int row = rowHeightOf(memo);
    // The height is six rows, plus the 4 px margins above and below, plus the frame on both sides,
    // so exactly six rows fit in the view.
    memo.resize(273, 6 * row + 2 * 4 + 2 * memo.frameWidth());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    for (int i = 0; i < 100; ++i)
        memo.appendLine(QStringLiteral("line %1").arg(i));
    // A click on the second row's middle says which line is there.
    const int secondRow = 4 + row * 3 / 2;
    // A click moves the caret to the line drawn under the point, so the caret's line tells which
    // line stands on the second row.
    auto lineOnSecondRow = [&] {
        QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, QPoint(10, secondRow));
        return memo.caret().line;
    };
    const qsizetype followed = lineOnSecondRow();
    // While the box follows the end, the second row shows one of the last lines. The bounds stay
    // loose so that the exact line can vary with where the rows fall.
    QVERIFY2(followed > 90 && followed < 100, qPrintable(QString::number(followed)));
    wheel(memo, 1);
    const qsizetype scrolledBack = followed - QApplication::wheelScrollLines();
    QCOMPARE(lineOnSecondRow(), scrolledBack);
    // Scrolled back, the operator reads on while readings come in.
    memo.appendLine(QStringLiteral("line 100"));
    memo.appendLine(QStringLiteral("line 101"));
    // Scrolled back, new lines arrive without moving the view away from what the operator is
    // reading.
    QCOMPARE(lineOnSecondRow(), scrolledBack);
    // Back at the end, the new lines are followed again.
    wheel(memo, -10);
    memo.appendLine(QStringLiteral("line 102"));
    // Three lines, 100 to 102, have come in since the first look, and the followed view has moved
    // on by that many.
    QCOMPARE(lineOnSecondRow(), followed + 3);
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(lineOnSecondRow(), 1);
    memo.appendLine(QStringLiteral("line 103"));
    QCOMPARE(lineOnSecondRow(), 1);
    // Ctrl+End goes back to the end, and stays with it.
    QTest::keyClick(&memo, Qt::Key_End, Qt::ControlModifier);
    memo.appendLine(QStringLiteral("line 104"));
    // Five lines, 100 to 104, have come since the first look, so following resumed after Ctrl+End.
    QCOMPARE(lineOnSecondRow(), followed + 5);
}

void MemoEditTest::memoDrawsTheSameAfterScrollingAsAfresh_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("selectAt"); // lines in, a selection is made on the last; -1: none

    // Every third line is short, the next one holds a CR LF that breaks it onto two rows, and the
    // third carries 60 "x" characters, which wrap in the narrow box.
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

void MemoEditTest::memoDrawsTheSameAfterScrollingAsAfresh()
{
    QFETCH(QStringList, lines);
    QFETCH(int, selectAt);
    QWidget window;
    window.resize(300, 120);
    auto *memo = new MemoEdit(&window);
    // As in the program's window: lines that come between two paints scroll what is there.
    memo->scrollBeforePaintsOf(new RepaintThrottle(&window));
    memo->setGeometry(10, 10, 273, 99);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Painted as they come, in bursts, as from a scale.
    for (int i = 0; i < lines.size(); ++i) {
        memo->appendLine(lines[i]);
        if (i == selectAt)
            memo->setSelection({i, 1}, {i, 4});
        // A pause after every third line lets the paints run between bursts, so some lines arrive
        // between two paints and are scrolled into place rather than drawn.
        if (i % 3 == 2)
            QTest::qWait(20);
    }
    // The last burst is given time to be painted before the screen is read.
    QTest::qWait(50);
    // The screen's pixels keep every scroll and partial paint that happened, while grab() draws
    // the window anew from scratch; the two must agree inside the memo.
    const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
    const QImage fresh = window.grab().toImage();
    // Both images are converted to one pixel format so that only their pixels are compared.
    QCOMPARE(onScreen.convertToFormat(QImage::Format_RGB32).copy(memo->geometry()),
             fresh.convertToFormat(QImage::Format_RGB32).copy(memo->geometry()));
}

void MemoEditTest::memoShowsAHugeLine()
{
    // A scale left on the wrong rate: megabytes without a blank, then "kg".
    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    // Two million replacement characters with no blank in them give the layout nowhere to break
    // but inside the run.
    const QString huge = QString(2'000'000, QChar(0xFFFD)) + QStringLiteral("kg");
    memo.appendLine(huge);
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // repaint() paints the huge line at once, before the text is checked.
    memo.repaint();
    QCOMPARE(memo.text(), huge + kCrLf);
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    memo.repaint();
    QTest::keyClick(&memo, Qt::Key_PageDown);
    QCOMPARE(memo.caret().line, 0);
}

// A reading that comes between the operator's edits is the scale's: undo takes back only
// what the operator typed, wherever the readings have pushed the end.
void MemoEditTest::memoUndoesOnlyTheOperatorsEdits()
{
    MemoEdit memo;
    memo.show();
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    memo.setFocus();
    // An empty selection at the start puts the caret before the header, so "note: " is typed at
    // the top while readings go to the end.
    memo.setSelection({0, 0}, {0, 0});
    QTest::keyClicks(&memo, QStringLiteral("note: "));
    memo.appendLine(QStringLiteral("1.234 kg"));
    // Moving the caret to column 6, just after "note: ", ends the first typing step and starts a
    // second one.
    memo.setSelection({0, 6}, {0, 6});
    QTest::keyClicks(&memo, QStringLiteral("scale 3 "));
    memo.appendLine(QStringLiteral("1.235 kg"));
    const QString readings = QStringLiteral("1.234 kg\r\n1.235 kg\r\n");
    QCOMPARE(memo.text(), QStringLiteral("note: scale 3 GELEN VERİ YOK !\r\n") + readings);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.text(), QStringLiteral("note: GELEN VERİ YOK !\r\n") + readings);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.text(), QStringLiteral("GELEN VERİ YOK !\r\n") + readings);
    // A third Undo finds no step left and leaves both readings in place, since they were never the
    // operator's edits.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.text(), QStringLiteral("GELEN VERİ YOK !\r\n") + readings);
    // Two Redos bring back both typed pieces in their order, and both readings stay where they
    // were.
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(memo.text(), QStringLiteral("note: scale 3 GELEN VERİ YOK !\r\n") + readings);
}

void MemoEditTest::memoUndoesAnEditAReadingFollowed_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("withReading");
    // Each edit leaves the last line without its line end: the whole text replaced by "z", a word
    // typed after the final break, or the final break taken away. The reading then ends that line
    // before its own.
    QTest::newRow("everything replaced by a letter") << "<ALL>z"
                                                     << "z\r\n1.234 kg\r\n";
    QTest::newRow("a word typed after the last line") << "<END>xyz"
                                                      << "ab\r\ncd\r\nxyz\r\n1.234 kg\r\n";
    // Here the break the reading adds takes the place of the one removed, so the text after the
    // reading is the same as before the edit, and Undo must not add a second break.
    QTest::newRow("the last line break taken away") << "<END><BS>"
                                                    << "ab\r\ncd\r\n1.234 kg\r\n";
}

// The operator's edit leaves the last line open, a reading comes and ends it, the operator
// undoes: the old lines come back, the reading after them, and no empty line between.
void MemoEditTest::memoUndoesAnEditAReadingFollowed()
{
    QFETCH(QString, keys);
    QFETCH(QString, withReading);
    MemoEdit memo;
    memo.show();
    memo.appendLine(QStringLiteral("ab"));
    memo.appendLine(QStringLiteral("cd"));
    memo.setFocus();
    typeScript(&memo, keys,
               {{"<END>", Qt::Key_End, Qt::ControlModifier},
                {"<BS>", Qt::Key_Backspace},
                {"<ALL>", Qt::Key_A, Qt::ControlModifier}});
    memo.appendLine(QStringLiteral("1.234 kg"));
    QCOMPARE(memo.text(), withReading);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.text(), QStringLiteral("ab\r\ncd\r\n1.234 kg\r\n"));
    // And made again, the reading still after it.
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(memo.text(), withReading);
}

void MemoEditTest::memoOffersTheTextBoxMenu_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("entries"); // enabled ones marked with "+"
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("text");

    // The entries are Qt's own words with their & mnemonics. After "x" is typed, Undo is enabled
    // and Redo is not, Cut, Copy and Delete are disabled with nothing selected, and Paste is
    // enabled because the clipboard holds text. Choosing Undo takes the "x" away.
    QTest::newRow("editable, after typing")
        << false << "+&Undo &Redo Cu&t &Copy +&Paste Delete +Select All"
        << "&Undo"
        << "ab\r\n";
    // A read-only box offers only Copy and Select All, and choosing Select All leaves the typed
    // "x" in the text.
    QTest::newRow("read-only") << true << "&Copy +Select All"
                               << "Select All"
                               << "ab\r\nx";
}

// The entries of Qt's own boxes, in its words; the one chosen is carried out.
void MemoEditTest::memoOffersTheTextBoxMenu()
{
    QFETCH(bool, readOnly);
    QFETCH(QString, entries);
    QFETCH(QString, chosen);
    QFETCH(QString, text);
    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.appendLine(QStringLiteral("ab"));
    memo.setFocus();
    memo.moveCaretToEnd();
    // The typed "x" gives Undo something to take back.
    QTest::keyClick(&memo, Qt::Key_X);
    memo.setReadOnly(readOnly);
    // Text on the clipboard is what turns Paste on in the editable row.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QString seen;
    // Queued before the menu opens, this runs from the event loop that spins while the menu is
    // shown. It writes down each entry's text and enabled state, closes the menu, then triggers
    // the entry whose text is the chosen one. If no popup is open, seen stays empty and the
    // comparison fails.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction *pick = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->isSeparator())
                continue;
            seen += (seen.isEmpty() ? "" : " ") + QString(action->isEnabled() ? "+" : "") +
                    action->text();
            if (action->text() == chosen)
                pick = action;
        }
        menu->close();
        if (pick)
            pick->trigger();
    });
    QContextMenuEvent asked(QContextMenuEvent::Mouse, QPoint(10, 10),
                            memo.viewport()->mapToGlobal(QPoint(10, 10)));
    // The event is sent at once, so the code after it runs only once the menu has closed and the
    // chosen entry has been triggered.
    QApplication::sendEvent(memo.viewport(), &asked);
    QCOMPARE(seen, entries);
    QCOMPARE(memo.text(), text);
    // Select All must select all of the stored text, the typed "x" included.
    if (chosen == u"Select All")
        QCOMPARE(memo.selectedText(), text);
}

void MemoEditTest::memoSelectsWithTheMouse()
{
    // A short double-click time, so that "a click later" comes soon.
    QStyleHints *hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    // The system's interval is put back by the scope guard even when a check fails and returns
    // early.
    hints->setMouseDoubleClickInterval(150);
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.appendLine(QStringLiteral("S S      1.234 kg\r\n - 7.03.2026 14:05:09"));
    // The centres of the characters' drawn rectangles give the click points for "234" and for
    // "03.2026".
    const QPoint weight = memo.characterRect(positionOf(memo, QStringLiteral("234"))).center();
    const QPoint date = memo.characterRect(positionOf(memo, QStringLiteral("03.2026"))).center();
    // A null point would mean no rectangle was found to click in.
    QVERIFY(!weight.isNull() && !date.isNull());
    QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, weight);
    // A double-click selects one word, and the point ends it: inside "1.234" the word is "234",
    // and inside "7.03.2026" it is "03".
    QCOMPARE(memo.selectedText(), QStringLiteral("234"));
    QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, date);
    QCOMPARE(memo.selectedText(), QStringLiteral("03"));
    // A third click selects the row on screen, up to its line break.
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, date);
    QCOMPARE(memo.selectedText(), QStringLiteral(" - 7.03.2026 14:05:09"));
    QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, weight);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, weight);
    QCOMPARE(memo.selectedText(), QStringLiteral("S S      1.234 kg"));
    // A click later is a click.
    QTest::qWait(QApplication::doubleClickInterval() + 10);
    QTest::mouseClick(memo.viewport(), Qt::LeftButton, {}, weight);
    QCOMPARE(memo.selectedText(), QString());
}

// X11's habit: what is selected is pasted elsewhere with the middle button, and the middle
// button pastes here what was selected elsewhere.
void MemoEditTest::memoUsesThePrimarySelection()
{
    QClipboard *clipboard = QApplication::clipboard();
    // Platforms without a primary selection have nothing to test here.
    if (!clipboard->supportsSelection())
        QSKIP("this platform has no primary selection; the end-to-end session checks it on X");
    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.appendLine(QStringLiteral("1.234 kg"));
    const QPoint weight = memo.characterRect(positionOf(memo, QStringLiteral("234"))).center();
    QTest::mouseDClick(memo.viewport(), Qt::LeftButton, {}, weight);
    // QTRY waits, because the primary selection can be updated only after the window system
    // answers.
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("234"));
    // Setting the selection from here plays the part of another program that selected "tare ".
    clipboard->setText(QStringLiteral("tare "), QClipboard::Selection);
    QTRY_COMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("tare "));
    // The middle button pastes the primary selection at the point it clicks. Two pixels left of
    // the first character's centre fall before "1", so "tare " goes in front of the weight.
    QTest::mouseClick(memo.viewport(), Qt::MiddleButton, {},
                      memo.characterRect({0, 0}).center() - QPoint(2, 0));
    QCOMPARE(memo.text(), QStringLiteral("tare 1.234 kg\r\n"));
}

void MemoEditTest::memoScrollsWhileDraggingPastTheEdge()
{
    MemoEdit memo;
    const int row = rowHeightOf(memo);
    memo.resize(273, 6 * row + 2 * 4 + 2 * memo.frameWidth());
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    for (int i = 0; i < 100; ++i)
        memo.appendLine(QStringLiteral("line %1").arg(i));
    memo.setFocus();
    QTest::keyClick(&memo, Qt::Key_Home, Qt::ControlModifier);
    // The middle of the first row, one pixel in from the left edge, is where the drag starts.
    const QPoint first(1, 4 + row / 2);
    QTest::mousePress(memo.viewport(), Qt::LeftButton, {}, first);
    // The pointer is held three rows below the viewport, out of the box, where no further mouse
    // move comes.
    QTest::mouseMove(memo.viewport(), QPoint(10, memo.viewport()->height() + 3 * row));
    // The view runs on by itself while the button is held below the box.
    QTRY_VERIFY(memo.caret().line > 40);
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {},
                        QPoint(10, memo.viewport()->height() + 3 * row));
    // After the release the view stops scrolling: 150 ms later the caret has not moved on.
    const qsizetype reached = memo.caret().line;
    QTest::qWait(150);
    QCOMPARE(memo.caret().line, reached);
    QVERIFY(memo.selectedText().startsWith(QStringLiteral("line 0\r\nline 1\r\n")));
    // And back up past the top edge.
    QTest::mousePress(memo.viewport(), Qt::LeftButton, Qt::ShiftModifier, first);
    QTest::mouseMove(memo.viewport(), QPoint(10, -3 * row));
    QTRY_COMPARE(memo.caret().line, 0);
    QTest::mouseRelease(memo.viewport(), Qt::LeftButton, {}, QPoint(10, -3 * row));
}

// Random edits, selections and readings, seeded (printed on failure; VEZORA_SEED repeats a
// run): the shown offsets counted once and kept agree with the text counted afresh, an offset
// and its position map to each other, and undo steps back through every edit to the text
// before it, redo forward again.
void MemoEditTest::documentKeepsOffsetsAndUndoThroughRandomEdits_data()
{
    QTest::addColumn<int>("partCharacters");
    QTest::addColumn<int>("heldParts");
    QTest::addColumn<int>("packedInMemory");

    // Default-constructed limits are the ones a real list is kept with.
    const LineStore::Limits kept;
    QTest::newRow("as a list is kept")
        << int(kept.partCharacters) << kept.heldParts << int(kept.packedInMemory);
    // Every few lines a part of their own, one held besides the last, every packed part in the
    // file: each edit and each look crosses parts.
    QTest::newRow("in tiny parts, in the file") << 6 << 1 << 0;
    // 1 << 20 is 1,048,576, room enough to pack every part in memory instead of writing it to the
    // file.
    QTest::newRow("in tiny parts, packed in memory") << 6 << 2 << (1 << 20);
}

void MemoEditTest::documentKeepsOffsetsAndUndoThroughRandomEdits()
{
    QFETCH(int, partCharacters);
    QFETCH(int, heldParts);
    QFETCH(int, packedInMemory);
    // The seed comes from VEZORA_SEED when it is set and is random otherwise. Either way it goes
    // into every failure message, so a failing run can be repeated.
    const quint32 seed = qEnvironmentVariableIsSet("VEZORA_SEED")
                             ? quint32(qEnvironmentVariableIntValue("VEZORA_SEED"))
                             : QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    const QString failed = QStringLiteral("seed %1").arg(seed);
    // Texts that cross every case the counting must handle: CR LF, a lone LF, a lone CR, a control
    // character, an accented letter, an emoji that takes two UTF-16 units, an empty string and
    // mixed breaks.
    const QStringList texts = {"a",      "kg", "\r\n",       "\n", "\r",       "1.5\r\n - st",
                               "\u0002", "é",  "\U0001F600", "",   "x\r\ny\nz"};
    const auto any = [&](const QStringList &from) {
        return from[int(random.bounded(from.size()))];
    };
    MemoDocument document(LineStore::Limits{partCharacters, heldParts, packedInMemory});
    // Picks a random line, then a column from 0 to the line's length, its end included, and passes
    // it through the document's clamp before it is used.
    const auto somewhere = [&] {
        const qsizetype line = random.bounded(int(document.lineCount()));
        return document.clamp({line, random.bounded(int(document.line(line).size()) + 1)});
    };
    // Rebuilds the shown text from every line through the static shownPieces, with none of the
    // document's kept counts, to serve as the reference.
    const auto shownAfresh = [&] {
        QStringList lines;
        for (qsizetype i = 0; i < document.lineCount(); ++i)
            lines << document.line(i).toString();
        return MemoDocument::shownPieces(lines);
    };
    for (int round = 0; round < 20; ++round) {
        // Readings and edits mixed; the offsets are asked for now and then, as a screen
        // reader does, so that kept counts meet changes.
        for (int step = 0; step < 30; ++step) {
            // 0 appends a reading, 1 selects, 2 inserts, and 3 removes the selection when there is
            // one. A 4, or a 3 with nothing selected, asks for an offset one time in three.
            const int what = int(random.bounded(5));
            if (what == 0)
                document.appendLine(any(texts), any(texts));
            else if (what == 1)
                document.setSelection(somewhere(), somewhere());
            else if (what == 2)
                document.insert(any(texts), random.bounded(2) == 0);
            else if (what == 3 && document.hasSelection())
                document.removeSelection();
            else if (random.bounded(3) == 0)
                document.shownOffset(somewhere());
        }
        const QString shown = shownAfresh();
        // The shown text the document keeps must equal the text rebuilt line by line.
        QVERIFY2(document.shownText(0, document.shownLength()) == shown, qPrintable(failed));
        for (int probe = 0; probe < 10; ++probe) {
            // An offset from 0 to the shown length, the end included.
            const qsizetype offset = random.bounded(int(shown.size()) + 1);
            // Never between the halves of a surrogate pair: such an offset is its start.
            const bool halfway = offset < shown.size() && shown[offset].isLowSurrogate();
            // Offset to position and back must return the same offset, apart from that one halfway
            // case.
            QVERIFY2(document.shownOffset(document.positionAtShownOffset(offset)) ==
                         offset - (halfway ? 1 : 0),
                     qPrintable(failed));
            // Positions from somewhere() are already clamped, so position to offset and back must
            // return the very same position.
            const MemoDocument::Position at = somewhere();
            QVERIFY2(document.positionAtShownOffset(document.shownOffset(at)) == at,
                     qPrintable(failed));
        }
        // Edits only: each is one step back.
        QStringList before;
        // A new selection before each edit moves the caret, so each of the eight edits becomes a
        // separate undo step. The text is recorded before each one.
        for (int edit = 0; edit < 8; ++edit) {
            before << document.text();
            document.setSelection(somewhere(), somewhere());
            if (document.hasSelection() && random.bounded(2) == 0)
                document.removeSelection();
            else
                document.insert(any(texts));
        }
        const QString after = document.text();
        // Undo walks back through the eight edits in reverse order, and each step must succeed and
        // restore the text recorded before that edit.
        for (int edit = 7; edit >= 0; --edit) {
            QVERIFY2(document.undo(), qPrintable(failed));
            QVERIFY2(document.text() == before[edit], qPrintable(failed));
        }
        // Eight Redos must bring back the text after the last edit, and the kept shown text must
        // still agree with the text counted afresh.
        for (int edit = 0; edit < 8; ++edit)
            QVERIFY2(document.redo(), qPrintable(failed));
        QVERIFY2(document.text() == after, qPrintable(failed));
        QVERIFY2(document.shownText(0, document.shownLength()) == shownAfresh(),
                 qPrintable(failed));
    }
}

// Each reading is announced where it lands, with its line break; nothing is rebuilt for it.
void MemoEditTest::memoTellsAScreenReaderOfEachReading()
{
    QAccessible::setActive(true);
    // On X the bridge reaches the accessibility bus a moment after the program starts, later
    // on a busy machine: waited for there; elsewhere there is none to wait for.
    if (QGuiApplication::platformName() == u"xcb")
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), 30'000);
    if (!QAccessible::isActive())
        QSKIP("no accessibility on this platform; the end-to-end session listens over AT-SPI");
    MemoEdit memo;
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    memo.appendLine(QStringLiteral("GELEN VERİ YOK !"));
    memo.setFocus();
    // The recorder starts only after the header line and the focus change, so their updates are
    // not in the list.
    Heard heard;
    memo.appendLine(QStringLiteral("Port Açıldı."));
    memo.appendLine(QStringLiteral("1.234kg\r\n"), QStringLiteral(" - 7.03.2026"));
    // Offsets count the shown text. The 16-character header and its break put the second line at
    // 17, and "Port Açıldı." has 12 characters plus its break, giving 30. The reading's inner CR
    // LF shows as a single "\n": 7 + 1 + 12 + 1 = 21 characters, which ends at 51.
    QCOMPARE(heard.events, (QStringList{"insert 17 Port Açıldı.\n", "caret 30",
                                        "insert 30 1.234kg\n - 7.03.2026\n", "caret 51"}));
    heard.events.clear();
    memo.moveCaretToEnd();
    QTest::keyClicks(&memo, QStringLiteral("ok"));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    // Each typed key is announced as an insert followed by a caret move, and Backspace as the
    // removal of "k" at 52 with the caret back at 52.
    QCOMPARE(heard.events, (QStringList{"insert 51 o", "caret 52", "insert 52 k", "caret 53",
                                        "remove 52 k", "caret 52"}));
    heard.events.clear();
    // The operator's unfinished line is ended before the reading: the break comes with it.
    memo.appendLine(QStringLiteral("2"));
    // The unfinished "o" is ended with a break that is announced in the same insert as the
    // reading, so "\n2\n" at 52 puts the caret at 55.
    QCOMPARE(heard.events, (QStringList{"insert 52 \n2\n", "caret 55"}));
}

void MemoEditTest::memoAnswersAScreenReader()
{
    MemoEdit memo;
    memo.resize(273, 99);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    // A thousand lines put the start of the text far out of the view, and the reading lands near
    // offsets that are large.
    for (int i = 0; i < 1000; ++i)
        memo.appendLine(QStringLiteral("line %1").arg(i));
    memo.appendLine(QStringLiteral("1.234kg\r\n - 7.03\u0002"));
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&memo);
    QVERIFY(reader);
    QAccessibleTextInterface *text = reader->textInterface();
    QVERIFY(text);
    QVERIFY(reader->editableTextInterface());
    const QString shown = memo.displayText();
    // The count a screen reader is given is that of the shown text, where a CR LF is one "\n" and
    // control characters are pictures.
    QCOMPARE(text->characterCount(), int(shown.size()));
    QVERIFY(shown.endsWith(QStringLiteral("1.234kg\n - 7.03\u2402\n")));
    const int reading = int(shown.indexOf(QStringLiteral("1.234kg")));
    // Eleven shown characters run from "1" to the blank after the dash, and the inner CR LF counts
    // as one of them.
    QCOMPARE(text->text(reading, reading + 11), QStringLiteral("1.234kg\n - "));
    // An end of -1 reaches the end of the shown text.
    QCOMPARE(text->text(reading, -1), shown.mid(reading));

    int start = 0;
    int end = 0;
    // A line boundary here is a row, ending with its break, and it starts at the reading.
    QCOMPARE(text->textAtOffset(reading + 2, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("1.234kg\n"));
    QCOMPARE(start, reading);
    // Counting from the reading, 7 is the break, 8 a blank, 9 the dash, so the word at 9 is "-".
    QCOMPARE(text->textAtOffset(reading + 9, QAccessible::WordBoundary, &start, &end),
             QStringLiteral("-"));
    QCOMPARE(text->textAfterOffset(reading + 2, QAccessible::LineBoundary, &start, &end),
             QStringLiteral(" - 7.03\u2402\n"));
    // The line before the reading is the last of the thousand lines.
    QCOMPARE(text->textBeforeOffset(reading + 2, QAccessible::LineBoundary, &start, &end),
             QStringLiteral("line 999\n"));
    QCOMPARE(text->textAtOffset(reading + 1, QAccessible::CharBoundary, &start, &end),
             QStringLiteral("."));

    // Selection number 0 is set over the seven characters of "1.234kg", and the caret goes to the
    // selection's end.
    text->setSelection(0, reading, reading + 7);
    QCOMPARE(memo.selectedText(), QStringLiteral("1.234kg"));
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(start, reading);
    QCOMPARE(end, reading + 7);
    QCOMPARE(text->cursorPosition(), reading + 7);
    // Setting the caret clears the selection. Shown offset reading + 10 is the blank before
    // "7.03", which is stored column 11, because the CR LF takes one shown character but two
    // stored ones.
    text->setCursorPosition(reading + 10);
    QCOMPARE(text->selectionCount(), 0);
    QCOMPARE(memo.caret(), positionOf(memo, QStringLiteral(" 7.03")));

    // Where a character is drawn, and which character is drawn at a point.
    const QRect drawn = text->characterRect(reading + 2);
    QVERIFY(!drawn.isEmpty());
    // The point in the middle of a drawn character must lead back to that character's offset.
    QCOMPARE(text->offsetAtPoint(drawn.center()), reading + 2);
    QCOMPARE(text->characterRect(0), QRect()); // scrolled away
    text->scrollToSubstring(0, 4);
    QVERIFY(!text->characterRect(0).isEmpty());

    reader->editableTextInterface()->replaceText(reading, reading + 1, QStringLiteral("2"));
    QVERIFY(memo.text().endsWith(QStringLiteral("2.234kg\r\n - 7.03\u0002\r\n")));
    memo.setReadOnly(true);
    QVERIFY(reader->state().readOnly);
    reader->editableTextInterface()->deleteText(0, 4);
    QVERIFY(memo.text().startsWith(QStringLiteral("line 0")));
}

VEZORA_TEST_MAIN(MemoEditTest)
#include "tst_memoedit.moc"
