/*
 * Tests how serial ports are found, using a fake device tree that DeviceTree builds under a
 * temporary folder: empty files stand for device nodes, symlinks for stable names, and type files
 * for the kernel's description. serialPortNames is given the tree's roots directly. The window
 * tests first redirect SerialPorts with setRoots, then watch the port box's found entries follow
 * plugging, unplugging and the opening of the drop-down. cleanup points the roots back at /dev and
 * /sys after every test function. The latency-timer tests check the path latencyTimerOf builds and
 * that the advice text contains it.
 */
#include "DwVezoraU.h"
#include "SerialPorts.h"
#include "SystemAdvice.h"
#include "TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

// A /dev and a /sys of our own. An entry is "name" (a device node), "name -> target" (a link)
// or "name:type=N" (a device whose kernel description gives its UART type).
struct DeviceTree {
    // Owns the temporary folder, so the dev and sys trees vanish with the DeviceTree.
    QTemporaryDir root;
    QString devices() const { return root.filePath(QStringLiteral("dev")); }
    QString kernel() const { return root.filePath(QStringLiteral("sys")); }

    // Both roots exist from the start, so even a tree with no entries has the empty folders the
    // scan is given.
    DeviceTree()
    {
        QDir(root.path()).mkpath(QStringLiteral("dev"));
        QDir(root.path()).mkpath(QStringLiteral("sys"));
    }

    void add(const QString &entry) const
    {
        // The name is the text before the first blank and before any colon: "ttyS0:type=4" gives
        // ttyS0, and "serial/by-id/x -> ../../ttyUSB0" gives serial/by-id/x.
        QString name = entry.section(u' ', 0, 0).section(u':', 0, 0);
        const QString path = devices() + u'/' + name;
        // Parent folders come first, so a slashed name such as serial/by-id/... can be created.
        QDir().mkpath(QFileInfo(path).path());
        if (entry.contains(QStringLiteral(" -> "))) {
            // The target is written as given, so ../../ttyUSB0 from dev/serial/by-id resolves to
            // dev/ttyUSB0 inside this tree.
            QFile::link(entry.section(QStringLiteral(" -> "), 1), path);
            return;
        }
        // Opening for writing creates an empty regular file that plays the device node.
        QFile(path).open(QIODevice::WriteOnly);
        if (entry.contains(QStringLiteral(":type="))) {
            // The description sits at sys/class/tty/<name>/type, the layout of the real /sys.
            const QString folder = kernel() + QStringLiteral("/class/tty/") + name;
            QDir().mkpath(folder);
            setType(name, entry.section(QStringLiteral(":type="), 1));
        }
    }

    // Truncates on open, so a later call replaces the old type rather than appending; the value
    // ends in a newline, as sysfs attribute files do.
    void setType(const QString &name, const QString &type) const
    {
        QFile file(kernel() + QStringLiteral("/class/tty/") + name + QStringLiteral("/type"));
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(type.toLatin1() + '\n');
    }

    // Removes only the dev entry; any type file under sys stays.
    void remove(const QString &name) const { QFile::remove(devices() + u'/' + name); }
};

QStringList foundEntries(const QComboBox *combo)
{
    QStringList found;
    // Items 0 to 5 are skipped; only items from index 6 on are compared with found device names.
    for (int i = 6; i < combo->count(); ++i)
        found << combo->itemText(i);
    return found;
}

} // namespace

class SerialPortsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test function, so a root pointing into a deleted temporary tree never
    // reaches the next test.
    void cleanup() { SerialPorts::setRoots(QStringLiteral("/dev"), QStringLiteral("/sys")); }
    void findsSerialDevices_data();
    void findsSerialDevices();
    void followsPluggingWithoutTouchingTheText();
    void looksAgainWhenTheListDropsDown();
    void namesTheAdaptersLatencyTimer_data();
    void namesTheAdaptersLatencyTimer();
};

void SerialPortsTest::findsSerialDevices_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("none") << QStringList{} << QStringList{};
    // Compared as numbers: plain text order would put ttyUSB10 before ttyUSB2.
    QTest::newRow("adapters in number order") << QStringList{"ttyUSB10", "ttyUSB2", "ttyUSB0"}
                                              << QStringList{"ttyUSB0", "ttyUSB2", "ttyUSB10"};
    // The by-id link comes first, then the node it points to, then the other devices; here ttyUSB0
    // precedes ttyACM0.
    QTest::newRow("stable names first")
        << QStringList{"ttyACM0", "ttyUSB0",
                       "serial/by-id/usb-FTDI_FT232R_A1-if00-port0 -> ../../ttyUSB0"}
        << QStringList{"serial/by-id/usb-FTDI_FT232R_A1-if00-port0", "ttyUSB0", "ttyACM0"};
    // A type of 0 and a missing type file both drop the port; only ttyS0, with type 4, is kept.
    QTest::newRow("only ports with a UART")
        << QStringList{"ttyS0:type=4", "ttyS1:type=0", "ttyS2", "ttyS3:type=0"}
        << QStringList{"ttyS0"};
    QTest::newRow("other terminals")
        << QStringList{"tty0", "console", "ttyprintk", "ptmx", "null"} << QStringList{};
}

void SerialPortsTest::findsSerialDevices()
{
    QFETCH(QStringList, entries);
    QFETCH(QStringList, names);

    DeviceTree tree;
    for (const QString &entry : entries)
        tree.add(entry);
    QCOMPARE(serialPortNames(tree.devices(), tree.kernel()), names);
}

void SerialPortsTest::followsPluggingWithoutTouchingTheText()
{
    DeviceTree tree;
    tree.add(QStringLiteral("ttyS0:type=4"));
    // Set before the window is built, because its first scan already sees ttyS0.
    SerialPorts::setRoots(tree.devices(), tree.kernel());
    TDwVezora w;
    // The box starts on COM3 even though ttyS0 was found.
    QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("COM3"));
    QCOMPARE(foundEntries(w.ComboBox1), QStringList{"ttyS0"});

    w.ComboBox1->lineEdit()->setText(QStringLiteral("terazi"));
    // This typed text and cursor position are what the rescan must leave untouched.
    w.ComboBox1->lineEdit()->setCursorPosition(3);
    tree.add(QStringLiteral("ttyUSB0"));
    tree.add(QStringLiteral("serial/by-id/usb-Prolific-port0 -> ../../ttyUSB0"));
    // Polled, because the box notices the new entries after they appear, not at once.
    QTRY_COMPARE(foundEntries(w.ComboBox1),
                 (QStringList{"serial/by-id/usb-Prolific-port0", "ttyUSB0", "ttyS0"}));
    QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("terazi"));
    QCOMPARE(w.ComboBox1->lineEdit()->cursorPosition(), 3);

    // A picked device that is pulled out stays in the box, as typed text would.
    w.ComboBox1->setCurrentIndex(w.ComboBox1->findText(QStringLiteral("ttyUSB0")));
    tree.remove(QStringLiteral("serial/by-id/usb-Prolific-port0"));
    tree.remove(QStringLiteral("ttyUSB0"));
    QTRY_COMPARE(foundEntries(w.ComboBox1), QStringList{"ttyS0"});
    // The pulled device's entry is gone from the found list, yet its text stays in the edit field.
    QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("ttyUSB0"));
}

void SerialPortsTest::looksAgainWhenTheListDropsDown()
{
    DeviceTree tree;
    tree.add(QStringLiteral("ttyS1:type=0"));
    SerialPorts::setRoots(tree.devices(), tree.kernel());
    TDwVezora w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // ttyS1 has type 0, so nothing is found at first.
    QCOMPARE(foundEntries(w.ComboBox1), QStringList{});
    // Nothing under /dev changes when a driver finds the UART: only a look finds it.
    tree.setType(QStringLiteral("ttyS1"), QStringLiteral("4"));
    // Opening the list makes the box scan again, which picks up the type change that no /dev event
    // announced.
    w.ComboBox1->showPopup();
    QCOMPARE(foundEntries(w.ComboBox1), QStringList{"ttyS1"});
    w.ComboBox1->hidePopup();
    // Opening and closing the list leaves the text as it was.
    QCOMPARE(w.ComboBox1->currentText(), QStringLiteral("COM3"));
}

void SerialPortsTest::namesTheAdaptersLatencyTimer_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("timer"); // empty: no USB adapter's timer to name
    QTest::newRow("an adapter") << QStringList{"ttyUSB3"} << "ttyUSB3"
                                << "ttyUSB3";
    QTest::newRow("its stable name")
        << QStringList{"ttyUSB1", "serial/by-id/usb-FTDI_FT232R_A1-if00-port0 -> ../../ttyUSB1"}
        << "serial/by-id/usb-FTDI_FT232R_A1-if00-port0"
        << "ttyUSB1";
    // A modem-class or motherboard port, or a name that merely starts like an adapter's, gives an
    // empty path.
    QTest::newRow("a modem-class adapter has no timer") << QStringList{"ttyACM0"} << "ttyACM0"
                                                        << "";
    QTest::newRow("a motherboard port") << QStringList{"ttyS0"} << "ttyS0"
                                        << "";
    QTest::newRow("a name that only looks like one") << QStringList{"ttyUSB0x"} << "ttyUSB0x"
                                                     << "";
}

// The advice to set the timer names the file of the adapter in use, found through links.
void SerialPortsTest::namesTheAdaptersLatencyTimer()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, port);
    QFETCH(QString, timer);
    DeviceTree tree;
    for (const QString &entry : entries)
        tree.add(entry);
    // The full path inside the tree; for the stable-name row the link leads to ttyUSB1.
    const QString device = tree.devices() + u'/' + port;
    // The expected file is under the real /sys, not tree.kernel(): only the resolved node name
    // comes from the tree.
    const QString expected =
        timer.isEmpty() ? QString()
                        : QStringLiteral("/sys/bus/usb-serial/devices/%1/latency_timer").arg(timer);
    QCOMPARE(latencyTimerOf(device), expected);
    const QString advice = latencyTimerAdvice(device);
    // The command text appears in every row's advice, even when there is no timer to name.
    QVERIFY2(advice.contains(QStringLiteral("root olarak: echo 1 > ")), qPrintable(advice));
    if (!timer.isEmpty())
        QVERIFY2(advice.contains(expected), qPrintable(advice));
}

VEZORA_TEST_MAIN(SerialPortsTest)
#include "tst_serialports.moc"
