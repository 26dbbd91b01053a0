/*
 * Exercises the TDwVezora window through Qt Test: each slot builds its own window, most read its
 * widgets' text, geometry, fonts, flags and accessibility, and some show it and drive it with
 * simulated keys and clicks. init runs before every slot, so every window is built after
 * useRunFormats. Message boxes are caught by a ModalAnswer made before the click that raises them.
 * Each data-driven slot pairs a _data method, which fills named QTest rows, with a slot that
 * fetches each row's columns by name and type.
 */
#include "CalcEdit.h"
#include "DwVezoraU.h"
#include "ErrorText.h"
#include "FormatSettings.h"
#include "KeyScript.h"
#include "MemoEdit.h"
#include "ModalAnswer.h"
#include "PortName.h"
#include "RunFormats.h"
#include "TestMain.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>

#include <functional>
#ifdef Q_OS_WIN
#include <string>

#include <windows.h>
#endif

class WindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void showsInitialContent();
    void startsWithoutAWarning();
    void namesEveryComponent();
    void isLaidOutAsDrawn();
    void completesTypedText_data();
    void completesTypedText();
    void keepsTypedText();
    void showsErrorsInOneBox();
    void readsFormatsAgainOnALocaleChange();
#ifdef Q_OS_WIN
    void followsWindowsRegionalSettings();
#endif
    void speaksTheUsersLanguageInToolkitDialogs();
    void namesWhatAScreenReaderSays();
    void drawsEveryCharacterFromAFontThatHasIt_data();
    void drawsEveryCharacterFromAFontThatHasIt();
};

void WindowTest::init()
{
    // Qt Test calls init before each slot, so every test starts from what useRunFormats sets,
    // whatever an earlier slot did to the formats.
    useRunFormats();
}

void WindowTest::showsInitialContent()
{
    TDwVezora w;
    const QString noData = QStringLiteral("GELEN VERİ YOK !\r\n");
    QCOMPARE(w.windowTitle(), QStringLiteral("Vezora"));
    QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("COM3"));
    QCOMPARE(w.ComboBox2->currentText(), QStringLiteral("9600"));
    for (MemoEdit *memo : {w.Memo1, w.Memo2, w.Memo3})
        QCOMPARE(memo->text(), noData);
    for (QLabel *label : {w.lblMemo1, w.lblMemo2, w.lblMemo3, w.lblUyum})
        QCOMPARE(label->text(), QStringLiteral("..."));
    // The box starts at zero with three decimals. Its separators come from FormatSettings::current
    // rather than a fixed comma, so the expected text goes through inRunFormats.
    QCOMPARE(w.JvCalcEdit1->text(), inRunFormats(QStringLiteral("0,000")));
    QCOMPARE(w.Label1->text(), QStringLiteral("Vs. 1.02.19"));
    QCOMPARE(w.Label2->text(), QStringLiteral("Gelen Veriler"));
    QCOMPARE(w.Label3->text(), QStringLiteral("Temizlenmiş Veri"));
    QCOMPARE(w.Label4->text(), QStringLiteral("Anlık Gelen Temiz Veri"));
    QCOMPARE(w.Button1->text(), QStringLiteral("Port Aç/Kapat"));
    QCOMPARE(w.Button2->text(), QStringLiteral("Listeyi Kaydet"));

    // This machine's own serial devices follow these.
    QStringList list1;
    // Only the first six entries are compared, so the number of items after them may differ from
    // machine to machine.
    for (int i = 0; i < 6; ++i)
        list1 << w.ComboBox1->itemText(i);
    QCOMPARE(list1, (QStringList{"COM1", "COM2", "COM3", "COM4", "COM5", "COM6"}));
    QCOMPARE(w.ComboBox2->itemText(0), QStringLiteral("9600"));
    QCOMPARE(w.ComboBox2->itemText(1), QStringLiteral("19200"));
    QVERIFY(w.Memo2->isReadOnly());
    QVERIFY(!w.Memo1->isReadOnly());
    QVERIFY(!w.Memo3->isReadOnly());

    // Stays on top and can be minimized but not maximized.
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.windowFlags() & Qt::WindowMinimizeButtonHint);
}

void WindowTest::namesEveryComponent()
{
    TDwVezora w;
    const QStringList names = {"Memo1",    "ComboBox1", "Button1",     "Button2", "ComboBox2",
                               "Memo2",    "Label1",    "SaveDialog1", "Label2",  "Label3",
                               "Label4",   "Memo3",     "JvCalcEdit1", "lblUyum", "lblMemo2",
                               "lblMemo3", "lblMemo1",  "cpTartim"};
    // findChild searches all descendants by objectName, whatever their type; on a miss, QVERIFY2
    // reports the missing name.
    for (const QString &name : names)
        QVERIFY2(w.findChild<QObject *>(name), qPrintable(name));
}

void WindowTest::isLaidOutAsDrawn()
{
    TDwVezora w;
    // Exact pixel positions: any change to the form's geometry or fonts fails here.
    QCOMPARE(w.size(), QSize(702, 452));
    QCOMPARE(w.Memo1->geometry(), QRect(80, 80, 273, 99));
    QCOMPARE(w.Memo2->geometry(), QRect(80, 249, 273, 122));
    QCOMPARE(w.Memo3->geometry(), QRect(368, 80, 273, 99));
    QCOMPARE(w.Button1->geometry(), QRect(228, 13, 63, 45));
    QCOMPARE(w.Button2->geometry(), QRect(290, 13, 63, 45));
    QCOMPARE(w.ComboBox1->geometry(), QRect(80, 13, 145, 21));
    QCOMPARE(w.JvCalcEdit1->geometry(), QRect(418, 249, 177, 41));
    QCOMPARE(w.lblUyum->geometry(), QRect(359, 296, 305, 75));
    QCOMPARE(w.font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(w.font().pixelSize(), 11);
    QCOMPARE(w.lblMemo1->font().pixelSize(), 19);
    QVERIFY(w.lblMemo1->font().bold());
    QCOMPARE(w.JvCalcEdit1->font().pixelSize(), 27);
    // The list's type is spelled out because QLabel and CalcEdit pointers together cannot be
    // deduced as one braced list.
    for (QWidget *red : std::initializer_list<QWidget *>{w.lblMemo1, w.lblMemo2, w.lblMemo3,
                                                         w.lblUyum, w.JvCalcEdit1})
        QCOMPARE(red->palette().color(red->foregroundRole()), QColor(Qt::red));
    // Label2 keeps the window's ordinary text colour and is not red.
    QCOMPARE(w.Label2->palette().color(w.Label2->foregroundRole()),
             w.palette().color(QPalette::WindowText));

    // The tab order runs Memo1, ComboBox1, Button1, Button2, ComboBox2, Memo2, Memo3, box.
    QList<QWidget *> order;
    QWidget *widget = w.Memo1;
    // Records eight tab stops starting at Memo1. The inner loop skips widgets that take no tab
    // focus or are not direct children of the window, such as a combo box's own line edit, and the
    // increment steps past the stop just recorded.
    for (int i = 0; i < 8; ++i, widget = widget->nextInFocusChain()) {
        while (!(widget->focusPolicy() & Qt::TabFocus) || widget->parentWidget() != &w)
            widget = widget->nextInFocusChain();
        order << widget;
    }
    QCOMPARE(order, (QList<QWidget *>{w.Memo1, w.ComboBox1, w.Button1, w.Button2, w.ComboBox2,
                                      w.Memo2, w.Memo3, w.JvCalcEdit1}));
}

void WindowTest::completesTypedText_data()
{
    QTest::addColumn<int>("box");      // 1: port, 2: rate
    QTest::addColumn<int>("picked");   // list entry picked first; -1: the start text
    QTest::addColumn<QString>("keys"); // <BS> backspace, <END>, <HOME>, <ALL> select all, <RET>
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");

    // After select all, typing "co" completes to the first entry starting with it, in the entry's
    // own case. The caret stays after the typed two letters, so "M1" is left selected for further
    // typing to replace.
    QTest::newRow("beginning takes the entry's spelling") << 1 << -1 << "<ALL>co"
                                                          << "COM1"
                                                          << "M1";
    QTest::newRow("typing over the completed rest") << 1 << -1 << "<ALL>com5"
                                                    << "COM5"
                                                    << "";
    // Backspace removes only the selected rest; completion must not bring it back, since the text
    // got shorter.
    QTest::newRow("deleting the completed rest") << 1 << -1 << "<ALL>co<BS>"
                                                 << "CO"
                                                 << "";
    // The start text is COM3, so End and backspace leave COM with nothing completed.
    QTest::newRow("backspace after the start text") << 1 << -1 << "<END><BS>"
                                                    << "COM"
                                                    << "";
    QTest::newRow("backspace in the rate box") << 2 << -1 << "<END><BS>"
                                               << "960"
                                               << "";
    // Entry 4 is COM5; after backspace the result is the same as from the start text.
    QTest::newRow("backspace after a picked entry") << 1 << 4 << "<END><BS>"
                                                    << "COM"
                                                    << "";
    QTest::newRow("typing after a picked entry") << 1 << 4 << "<ALL>com2"
                                                 << "COM2"
                                                 << "";
    // COM12 matches no entry and stays as typed. Selecting all and typing "c" then completes to
    // COM1, with "OM1" selected.
    QTest::newRow("select all, then type") << 1 << -1 << "<ALL>COM12<ALL>c"
                                           << "COM1"
                                           << "OM1";
    // With the caret away from the end, a typed letter is only inserted and nothing is completed.
    QTest::newRow("insertion before the end") << 1 << -1 << "<HOME>C"
                                              << "CCOM3"
                                              << "";
    // Return keeps a name outside the list; the count check below confirms that no entry is added
    // for it.
    QTest::newRow("a name of no entry stays") << 1 << -1 << "<ALL>ttyUSB0<RET>"
                                              << "ttyUSB0"
                                              << "";
}

void WindowTest::completesTypedText()
{
    QFETCH(int, box);
    QFETCH(int, picked);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);

    TDwVezora w;
    // The window is shown and exposed so that focus and simulated keys reach the line edit.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QComboBox *combo = box == 1 ? w.ComboBox1 : w.ComboBox2;
    const int entries = combo->count();
    // The entry is picked before focusing, so the start text is that entry rather than COM3.
    if (picked >= 0)
        combo->setCurrentIndex(picked);
    combo->setFocus();
    QLineEdit *edit = combo->lineEdit();
    // Each token is sent as the key listed beside it; all other characters are typed as they
    // stand.
    typeScript(edit, keys,
               {{"<BS>", Qt::Key_Backspace},
                {"<END>", Qt::Key_End},
                {"<HOME>", Qt::Key_Home},
                {"<ALL>", Qt::Key_A, Qt::ControlModifier},
                {"<RET>", Qt::Key_Return}});
    QCOMPARE(combo->currentText(), text);
    QCOMPARE(edit->selectedText(), selected);
    // Typed text never becomes a list entry, whatever was typed.
    QCOMPARE(combo->count(), entries);
}

void WindowTest::keepsTypedText()
{
    TDwVezora w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.Memo1->setFocus();
    // The caret goes to the end so the typed words follow the start text, CRLF included, rather
    // than landing before it.
    w.Memo1->moveCaretToEnd();
    QTest::keyClicks(w.Memo1, QStringLiteral("terazi 1"));
    QCOMPARE(w.Memo1->text(), QStringLiteral("GELEN VERİ YOK !\r\nterazi 1"));
}

void WindowTest::showsErrorsInOneBox()
{
    TDwVezora w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // A port no machine has, on either system.
#ifdef Q_OS_WIN
    const QString missing = QStringLiteral("COM250");
#else
    // A path that exists on no system, so opening it must fail.
    const QString missing = QStringLiteral("/nonexistent/vezora-port");
#endif
    w.ComboBox1->setEditText(missing);
    {
        // Made before the click that raises the box and kept in its own scope, so the second check
        // below starts with a fresh answerer.
        ModalAnswer box;
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QVERIFY(box.answered());
        QCOMPARE(box.text(),
                 QStringLiteral("Specified device not found (%1).").arg(devicePath(missing)));
        // The title is derived from the running program's file path, not from the window title.
        QCOMPARE(box.title(), programTitle(QCoreApplication::applicationFilePath()));
        QCOMPARE(box.icon(), int(QMessageBox::Critical));
    }
    // The rule adds the full stop the format leaves out.
    w.ComboBox1->setEditText(QStringLiteral("COM%s"));
    ModalAnswer box;
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QCOMPARE(box.text(), QStringLiteral("Format 'COM%s' invalid or incompatible with argument."));
    // After the failure Memo1 still holds only the start text, and the error leaves the window
    // open.
    QCOMPARE(w.Memo1->text(), QStringLiteral("GELEN VERİ YOK !\r\n"));
    QVERIFY(w.isVisible());
}

void WindowTest::readsFormatsAgainOnALocaleChange()
{
    // The "#" separator is one no system locale gives. Once the window gets LocaleChange, finding
    // the system's mark again proves the window re-read the formats instead of keeping the
    // injected ones.
    FormatSettings injected = FormatSettings::fromLocale(QLocale(QStringLiteral("tr_TR")));
    injected.decimalSeparator = QStringLiteral("#");
    FormatSettings::setCurrent(injected);
    TDwVezora w;
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(&w, &change);
    QCOMPARE(FormatSettings::current().decimalSeparator, QLocale::system().decimalPoint());
}

#ifdef Q_OS_WIN
void WindowTest::followsWindowsRegionalSettings()
{
    // The user changes the marks in the regional settings while the window is open: Windows
    // keeps them for the user and announces the change to every window.
    const auto userSetting = [](LCTYPE what) {
        // The buffer holds 16 wide characters, enough for a separator mark; a failed read leaves
        // it empty.
        wchar_t value[16] = {};
        GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, what, value, 16);
        return std::wstring(value);
    };
    const auto change = [](LCTYPE what, const std::wstring &value) {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, what, value.c_str());
        // Broadcasts the change as Windows does, giving up on a hung window after 2000 ms.
        SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                            SMTO_ABORTIFHUNG, 2000, nullptr);
    };
    // The destructor runs back even when a failed check returns early, so the user's marks are
    // always put back. The explicit call further down runs it once more on exit, setting the same
    // values again.
    struct Restore {
        std::function<void()> back;
        ~Restore() { back(); }
    } restore{
        [=, decimal = userSetting(LOCALE_SDECIMAL), thousands = userSetting(LOCALE_STHOUSAND)] {
            change(LOCALE_SDECIMAL, decimal);
            change(LOCALE_STHOUSAND, thousands);
        }};
    const QString before = FormatSettings::current().decimalSeparator;
    // wanted always differs from before: "," becomes ".", and anything else becomes ",".
    const QString wanted = before == u"," ? QStringLiteral(".") : QStringLiteral(",");

    TDwVezora w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    change(LOCALE_STHOUSAND, L" ");
    change(LOCALE_SDECIMAL, wanted.toStdWString());
    // QTRY_COMPARE polls, because the window learns of the change only through the broadcast
    // message.
    QTRY_COMPARE(FormatSettings::current().decimalSeparator, wanted);
    QCOMPARE(FormatSettings::current().thousandSeparator, QStringLiteral(" "));
    restore.back();
    QTRY_COMPARE(FormatSettings::current().decimalSeparator, before);
}
#endif

void WindowTest::speaksTheUsersLanguageInToolkitDialogs()
{
    const bool turkish = QLocale::system().language() == QLocale::Turkish;
    for (const auto &[context, text] :
         {std::pair{"QFileDialog", "Save As"}, std::pair{"QPlatformTheme", "Cancel"},
          std::pair{"QFileDialog", "File &name:"}}) {
        const QString shown = QCoreApplication::translate(context, text);
        // On a Turkish system each toolkit string must come back translated; on any other it must
        // come back unchanged.
        QVERIFY2(turkish == (shown != QString::fromLatin1(text)), qPrintable(shown));
    }
}

void WindowTest::namesWhatAScreenReaderSays()
{
    TDwVezora w;
    // Each memo's accessible name matches the caption shown above it in Label2 to Label4.
    QCOMPARE(w.Memo1->accessibleName(), QStringLiteral("Gelen Veriler"));
    QCOMPARE(w.Memo2->accessibleName(), QStringLiteral("Temizlenmiş Veri"));
    QCOMPARE(w.Memo3->accessibleName(), QStringLiteral("Anlık Gelen Temiz Veri"));
    QCOMPARE(w.JvCalcEdit1->accessibleName(), QStringLiteral("Okunan Değer"));
    for (QLabel *label : {w.lblMemo1, w.lblMemo2, w.lblMemo3, w.lblUyum}) {
        QVERIFY2(!label->accessibleDescription().isEmpty(), qPrintable(label->objectName()));
        // The label's own text stays what a screen reader reads as its name.
        QVERIFY(label->accessibleName().isEmpty());
    }
}

void WindowTest::drawsEveryCharacterFromAFontThatHasIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("inLabels"); // only the lists show control characters as pictures

    // Windows' Tahoma has the İ; Wine's stand-in on Linux draws it badly. The fallback for the
    // pictures is Windows' Segoe UI Symbol: under Wine, where it is missing, whatever font
    // Windows' font linking finds must have them.
#ifdef Q_OS_WIN
    const char *dottedI = "Tahoma";
    const char *pictures = "Segoe UI Symbol";
#else
    const char *dottedI = "FreeSans";
    const char *pictures = "FreeSans";
#endif
    QTest::newRow("Latin") << "VERI"
                           << "Tahoma" << true;
    QTest::newRow("Turkish small letters") << "ışğ"
                                           << "Tahoma" << true;
    QTest::newRow("capital dotted I") << "İ" << dottedI << true;
    // Control pictures are checked only in the memos, the only widgets that show them, per the
    // inLabels column.
    QTest::newRow("carriage return picture") << "\u240D" << pictures << false;
    QTest::newRow("start of text picture") << "\u2402" << pictures << false;
}

void WindowTest::drawsEveryCharacterFromAFontThatHasIt()
{
    QFETCH(QString, text);
    QFETCH(QString, family);
    QFETCH(bool, inLabels);

    TDwVezora w;
    QList<QWidget *> widgets{w.Memo1, w.Memo2, w.Memo3};
    if (inLabels)
        widgets << w.Label3 << w.lblMemo1 << w.lblUyum;
    for (QWidget *widget : widgets) {
        // Laying out with the widget's own font lets fallback pick fonts. Exactly one glyph run
        // means a single font drew the whole text.
        QTextLayout layout(text, widget->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QCOMPARE(runs.size(), 1);
        const QString drawnBy = runs.first().rawFont().familyName();
        // The family is compared only where it is installed; elsewhere the font used is logged,
        // and the missing-glyph check below still applies.
        if (QFontDatabase::hasFamily(family))
            QCOMPARE(drawnBy, family);
        else
            qInfo("%s is not installed here; %s draws it", qPrintable(family), qPrintable(drawnBy));
        // Glyph index 0 is a font's missing-glyph box, so it must not appear.
        QVERIFY2(!runs.first().glyphIndexes().contains(0), qPrintable(widget->objectName()));
    }
}

// The toolkit says nothing on a normal start: a warning there is a fault a user sees in the
// terminal (a null icon the save dialog scaled, once).
void WindowTest::startsWithoutAWarning()
{
    // The pattern matches every message, so any warning while the window is built and shown fails
    // the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    TDwVezora window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

VEZORA_TEST_MAIN(WindowTest)
#include "tst_window.moc"
