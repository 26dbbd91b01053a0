/*
 * Tests CalcEdit, CaptionLabel, and CompletingComboBox with its DescribedItemDelegate. The
 * CalcEdit tests set the process-wide FormatSettings before each value is given, because the box
 * formats with whatever formats are current at setValue. Without focus, the box shows three
 * decimals with grouping and centred text; with focus, it shows its shorter edit text, aligned
 * left. The CaptionLabel test compares the label's size with that of a fresh QLabel given the same
 * font and text. The combo tests show real windows and drive the open list with key clicks.
 */
#include "CalcEdit.h"
#include "CaptionLabel.h"
#include "CompletingComboBox.h"
#include "DescribedItemDelegate.h"
#include "FormatSettings.h"
#include "RunFormats.h"
#include "TestMain.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void calcEditShowsValue_data();
    void calcEditShowsValue();
    void calcEditWithFocus();
    void calcEditRepeatsAValueInTheFormatsOfNow();
    void captionLabelFitsItsText();
    void comboListOpensOnTheTypedEntry_data();
    void comboListOpensOnTheTypedEntry();
    void comboListNamesTheDeviceBehindAnEntry();
};

// shown is the unfocused text. editText is the text editing starts from, without trailing zeros.
// readBack is value() after rounding to thousandths: for example, 1.23456 gives 1,235 and 1.235.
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
    // 0.0005 rounds up to 0,001, and value() returns 0.001: the box keeps the rounded number, not
    // the one set.
    QTest::newRow("rounded away") << ","
                                  << "." << 0.0005 << "0,001"
                                  << "0,001" << 0.001;
    // Rounds to zero, yet editText is "0", while the start row's is empty.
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

    // formatsWith builds formats with these separators on the C locale; they are made current
    // before the box exists.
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
    // A second field gives focus somewhere to go when it leaves the box.
    auto *box = new CalcEdit(&window);
    auto *other = new QLineEdit(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->setValue(1250.5);

    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    // With focus, the edit text keeps its grouping but drops the trailing zeros.
    QCOMPARE(box->text(), QStringLiteral("1.250,5"));
    QVERIFY(box->alignment() & Qt::AlignLeft);

    // Selecting everything first makes the typing replace the old text instead of inserting into
    // it.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("7,25"));
    other->setFocus();
    QTRY_VERIFY(!box->hasFocus());
    // Leaving focus reformats the typed 7,25 to three decimals and stores 7.25.
    QCOMPARE(box->text(), QStringLiteral("7,250"));
    QCOMPARE(double(box->value()), 7.25);

    // The value set before the typing is a new value again.
    box->setValue(1250.5);
    // The same value set again after typing is shown again in full.
    QCOMPARE(box->text(), QStringLiteral("1.250,500"));
    QCOMPARE(box->editText(), QStringLiteral("1.250,5"));
}

// A scale repeats its weight; the box shows each repetition in the formats of its moment.
void WidgetsTest::calcEditRepeatsAValueInTheFormatsOfNow()
{
    FormatSettings::setCurrent(formatsWith(QStringLiteral(","), QStringLiteral("."), QLocale::c()));
    CalcEdit box;
    box.setValue(1250.5);
    // A repeated equal value is still formatted afresh.
    box.setValue(1250.5);
    QCOMPARE(box.text(), QStringLiteral("1.250,500"));
    FormatSettings::setCurrent(formatsWith(QStringLiteral("."), QStringLiteral(","), QLocale::c()));
    // The formats change between two equal values, and the text follows the new ones.
    box.setValue(1250.5);
    QCOMPARE(box.text(), QStringLiteral("1,250.500"));
    QCOMPARE(box.editText(), QStringLiteral("1,250.5"));
}

// Sizes are kept by text; one kept across a change of font would cut the text off.
void WidgetsTest::captionLabelFitsItsText()
{
    CaptionLabel label;
    // A plain QLabel with the same font and text, sized by adjustSize, gives the size the caption
    // label must have.
    const auto fits = [&label](const QString &text) {
        QLabel fresh;
        fresh.setFont(label.font());
        fresh.setText(text);
        fresh.adjustSize();
        return label.size() == fresh.size();
    };
    const QString shortText = QStringLiteral("+  1.234kg");
    const QString longText = QStringLiteral("ST,GS,+  1.234kg\r\nST,GS,+  1.234kg");
    // Short, long, then short again, so that a size kept from the longer text would fail the last
    // check.
    for (const QString &text : {shortText, longText, shortText}) {
        label.setCaption(text);
        QVERIFY2(fits(text), qPrintable(text));
    }
    QFont bigger = label.font();
    bigger.setPointSize(bigger.pointSize() * 3);
    // The font triples after the texts were measured; the long text set again must fit at the new
    // size.
    label.setFont(bigger);
    label.setCaption(longText);
    QVERIFY(fits(longText));
}

void WidgetsTest::comboListOpensOnTheTypedEntry_data()
{
    QTest::addColumn<QString>("typed");
    // The row current when the list opens.
    QTest::addColumn<int>("highlighted"); // -1: none
    QTest::addColumn<QString>("afterReturn");

    QTest::newRow("an entry") << "COM3" << 2 << "COM3";
    QTest::newRow("the first entry") << "COM1" << 0 << "COM1";
    // The match ignores case, and Return then puts the item's own text, COM2, in the box.
    QTest::newRow("an entry in another case") << "com2" << 1 << "COM2";
    // With no match no row is current, and Return leaves the typed text.
    QTest::newRow("no entry") << "/dev/ttyUSB0" << -1 << "/dev/ttyUSB0";
}

// Return in the open list takes the highlighted entry: it must be the one the box holds.
void WidgetsTest::comboListOpensOnTheTypedEntry()
{
    QFETCH(QString, typed);
    QFETCH(int, highlighted);
    QFETCH(QString, afterReturn);
    CompletingComboBox combo;
    combo.addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")});
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.setEditText(typed);
    combo.showPopup();
    QAbstractItemView *list = combo.view();
    QTRY_VERIFY(list->isVisible());
    QCOMPARE(list->currentIndex().row(), highlighted);
    // The key goes to the list view, the way it does when the list is open.
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo.currentText(), afterReturn);
}

// Windows names a port's adapter ("USB-SERIAL CH340 (COM3)"): the list shows it, whole, and
// picking it puts the port's name in the box, the one that opens it.
void WidgetsTest::comboListNamesTheDeviceBehindAnEntry()
{
    const QString adapter = QStringLiteral("USB-SERIAL CH340 (COM3)");
    CompletingComboBox combo;
    combo.addItems({QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3")});
    combo.setItemDescription(2, adapter);
    // Narrower than the adapter's name, so the width check below fails if rows are clipped to the
    // box.
    combo.resize(80, combo.sizeHint().height());
    combo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&combo));
    combo.setEditText(QStringLiteral("COM1"));
    combo.showPopup();
    QAbstractItemView *list = combo.view();
    QTRY_VERIFY(list->isVisible());
    const QModelIndex described = combo.model()->index(2, 0);
    // shownText gives the description for a described row and the plain item text otherwise.
    QCOMPARE(DescribedItemDelegate::shownText(described), adapter);
    QCOMPARE(DescribedItemDelegate::shownText(combo.model()->index(0, 0)), QStringLiteral("COM1"));
    // The description is also kept under AccessibleDescriptionRole.
    QCOMPARE(described.data(Qt::AccessibleDescriptionRole).toString(), adapter);
    QVERIFY(qobject_cast<DescribedItemDelegate *>(list->itemDelegate()));
    QVERIFY2(list->visualRect(described).width() >= list->fontMetrics().horizontalAdvance(adapter),
             "the adapter's name is cut off");
    // With COM1 typed, row 0 is current; two Downs reach row 2, and Return puts COM3, not its
    // description, in the box.
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo.currentText(), QStringLiteral("COM3"));

    // An entry described no longer (the adapter pulled out) is its name again; what the
    // operator typed meanwhile stays, though the current entry changed beneath it.
    combo.setCurrentIndex(0);
    combo.setEditText(QStringLiteral("/dev/ttyUSB0"));
    // The descriptions move to other rows after the operator typed: the typed text must survive.
    combo.setItemDescription(0, adapter);
    combo.setItemDescription(2, QString());
    // Clearing a description makes the row show its own name again.
    QCOMPARE(DescribedItemDelegate::shownText(described), QStringLiteral("COM3"));
    QCOMPARE(combo.currentText(), QStringLiteral("/dev/ttyUSB0"));
}

VEZORA_TEST_MAIN(WidgetsTest)
#include "tst_widgets.moc"
