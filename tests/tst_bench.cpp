// The technician's bench on the real window, a scale on a pseudo-terminal: the line live,
// its bytes, a request to the indicator, the report saved, and the ways to reach it all.
#include "BenchWindow.h"
#include "CommPort.h"
#include "DwVezoraU.h"
#include "MemoEdit.h"
#include "ModalAnswer.h"
#include "RunFormats.h"
#include "ScaleProcess.h"
#include "ScaleWindow.h"
#include "TestMain.h"
#include "WrapButton.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kFrame = "S S      1.234 kg\r\n";

// The window with its port open on the scale and the bench shown.
struct OpenBench : ScaleWindow {
    OpenBench()
    {
        clickButton1();
        w->showBench();
        bench = w->bench();
    }
    QString shown(const char *name) const
    {
        return bench->findChild<QPlainTextEdit *>(QString::fromLatin1(name))->toPlainText();
    }
    template <typename T> T *control(const char *name) const
    {
        return bench->findChild<T *>(QString::fromLatin1(name));
    }
    // What the program has written to the scale so far, read off the other end.
    QByteArray written()
    {
        const int fd = scale.masterDescriptor();
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        char buffer[256];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            m_written.append(buffer, n);
        ::fcntl(fd, F_SETFL, flags);
        return m_written;
    }
    void forgetWritten()
    {
        written();
        m_written.clear();
    }
    BenchWindow *bench = nullptr;

private:
    QByteArray m_written;
};

} // namespace

class BenchTest : public QObject {
    Q_OBJECT
private slots:
    void init() { useRunFormats(); }
    void showsTheLineLive();
    void holdsTheVerdictWhileNothingNewComes();
    void pausesAndCopiesTheBytes();
    void asksTheIndicatorOnlyWhenTold();
    void savesAReportToSend_data();
    void savesAReportToSend();
    void triesTheRatesAndGivesThePortBack();
    void isReachedFromMenusAndKeys();
    void namesEveryControlAndFitsTheScreen();
};

// Figures rise as bytes come, without a press of "Yenile"; the hex view shows CR LF where
// readings end.
void BenchTest::showsTheLineLive()
{
    OpenBench bench;
    QVERIFY(bench.shown("Durum").contains(QStringLiteral("Gelen bayt: 0")));
    for (int i = 0; i < 6; ++i)
        QVERIFY(bench.send(kFrame));
    QTRY_VERIFY2(bench.shown("Durum").contains(QStringLiteral("Gelen bayt: 114")),
                 qPrintable(bench.shown("Durum")));
    QVERIFY(bench.shown("Durum").contains(QStringLiteral("Okuma: 3")));
    QVERIFY(bench.shown("Durum").contains(QStringLiteral("8N1, açık")));
    QTRY_VERIFY(bench.shown("SonBaytlar").contains(QStringLiteral("0D 0A|")));
    QVERIFY(bench.shown("SonBaytlar").contains(QStringLiteral("kg<CR><LF>|")));
    QVERIFY(bench.shown("Rapor").contains(QStringLiteral("Bayt: 114")));
    // Whole frames a write: each reading holds two, which read as no number and are not
    // charted as an empty pan.
    auto *chart = bench.bench->findChild<QWidget *>(QStringLiteral("AgirlikGrafigi"));
    QCOMPARE(chart->accessibleDescription(), QStringLiteral("Henüz sayıya çevrilen okuma yok"));
    // Closed, the bench says so at once.
    bench.clickButton1();
    QTRY_VERIFY(bench.shown("Durum").contains(QStringLiteral("8N1, kapalı")));
}

// The figures are read again a few times a second; the findings only when the line brought
// something: what they say stands while nothing comes.
void BenchTest::holdsTheVerdictWhileNothingNewComes()
{
    OpenBench bench;
    for (int i = 0; i < 4; ++i)
        QVERIFY(bench.send(kFrame));
    QTRY_VERIFY(bench.shown("Rapor").contains(QStringLiteral("Bayt: 76")));
    const QString findings = bench.shown("Rapor");
    const QString status = bench.shown("Durum");
    QTRY_VERIFY(bench.shown("Durum") != status); // the time since the last byte moves on
    QCOMPARE(bench.shown("Rapor"), findings);
}

void BenchTest::pausesAndCopiesTheBytes()
{
    OpenBench bench;
    QVERIFY(bench.send(kFrame));
    QVERIFY(bench.send(kFrame));
    QTRY_VERIFY(bench.shown("SonBaytlar").contains(QStringLiteral("0D 0A|")));
    auto *pause = bench.control<QPushButton>("Duraklat");
    pause->click();
    const QString held = bench.shown("SonBaytlar");
    QVERIFY(bench.send("W 9.999 kg\r\n"));
    QTRY_VERIFY(bench.shown("Durum").contains(QStringLiteral("Gelen bayt: 50")));
    QCOMPARE(bench.shown("SonBaytlar"), held);
    pause->click();
    QVERIFY(bench.shown("SonBaytlar").contains(QStringLiteral("W 9.999 kg")));
    bench.control<QPushButton>("Kopyala")->click();
    QVERIFY(QApplication::clipboard()->text().contains(QStringLiteral("53 20 53 20")));
}

// Nothing is written until the operator presses "İste"; then the request, as escaped; every
// N seconds while asked; never after the bench is put away. A request that cannot be read
// is said so and not sent.
void BenchTest::asksTheIndicatorOnlyWhenTold()
{
    OpenBench bench;
    auto *request = bench.control<QComboBox>("Istek");
    auto *send = bench.control<QPushButton>("Iste");
    QCOMPARE(request->currentText(), QStringLiteral("SI\\r\\n"));
    QVERIFY(bench.send(kFrame));
    QCOMPARE(bench.written(), QByteArray());

    send->click();
    QTRY_COMPARE(bench.written(), QByteArray("SI\r\n"));
    bench.forgetWritten();

    request->setEditText(QStringLiteral("\\x05"));
    bench.control<QCheckBox>("Tekrarla")->setChecked(true);
    bench.control<QSpinBox>("TekrarAraligi")->setValue(1);
    send->click();
    QTRY_VERIFY_WITH_TIMEOUT(bench.written().size() >= 3, 10'000);
    QCOMPARE(bench.written(), QByteArray(bench.written().size(), '\x05'));
    bench.bench->hide();
    // Put away, the bench keeps no timer that could write again.
    for (const QTimer *timer : bench.bench->findChildren<QTimer *>())
        QVERIFY(!timer->isActive());
    bench.forgetWritten();

    bench.w->showBench();
    request->setEditText(QStringLiteral("P\\q"));
    send->click();
    QVERIFY(
        bench.control<QLabel>("IstekSonucu")->text().startsWith(QStringLiteral("Gönderilmedi")));
    QCOMPARE(bench.written(), QByteArray());
}

void BenchTest::savesAReportToSend_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("PDF") << QStringLiteral("rapor.pdf");
    QTest::newRow("text") << QStringLiteral("rapor.txt");
}

// Through the dialog, as the operator saves it: what a vendor needs to see is in it.
void BenchTest::savesAReportToSend()
{
    QFETCH(QString, name);
    OpenBench bench;
    // A byte at a time, as a UART hands them over: the scale's own frames, judged compatible.
    for (const char byte : kFrame.repeated(5))
        QVERIFY(bench.send(QByteArray(1, byte)));
    auto *chart = bench.bench->findChild<QWidget *>(QStringLiteral("AgirlikGrafigi"));
    QTRY_VERIFY2(
        chart->accessibleDescription().startsWith(QStringLiteral("5 okuma, en düşük 1,234")),
        qPrintable(chart->accessibleDescription()));
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    ModalAnswer answer([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        // Typed into the name field, as the operator does.
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(path);
        static_cast<QDialog *>(dialog)->accept();
    });
    bench.control<QPushButton>("RaporuKaydet")->click();
    QTRY_VERIFY(answer.answered());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QString text;
    if (name.endsWith(u".pdf")) {
        QVERIFY(bytes.startsWith("%PDF"));
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext is not installed here to read the PDF back");
        QProcess reader;
        reader.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
        QVERIFY(reader.waitForFinished());
        text = QString::fromUtf8(reader.readAllStandardOutput());
    } else {
        QVERIFY(bytes.contains("\r\n"));
        text = QString::fromUtf8(bytes);
    }
    QVERIFY2(text.contains(bench.scale.slavePath()), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Karar: Uyumlu")));
    QVERIFY(text.contains(QStringLiteral("Baud hızı: 9600")));
    QVERIFY(text.contains(QStringLiteral("(uyumlu)")));
    QVERIFY(text.contains(QStringLiteral("6B 67 0D|0A"))); // "kg" CR: the reading's end
}

// The scan lends itself the window's port, finds the scale's rate, and hands the port back
// open at the rate it had; stopped half-way, it hands it back too.
void BenchTest::triesTheRatesAndGivesThePortBack()
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("scale"));
    ScaleProcess scale(link, {QStringLiteral("--format"), QStringLiteral("mt-sics"),
                              QStringLiteral("--baud"), QStringLiteral("4800"),
                              QStringLiteral("--rate"), QStringLiteral("20")});
    QVERIFY(!scale.device().isEmpty());
    ScaleWindow window(link);
    QCOMPARE(window.clickButton1(), QString());
    window.w->showBench();
    BenchWindow *bench = window.w->bench();
    auto *port = window.w->findChild<CommPort *>(QStringLiteral("cpTartim"));
    auto *result = bench->findChild<QPlainTextEdit *>(QStringLiteral("TaramaSonucu"));
    auto *progress = bench->findChild<QProgressBar *>(QStringLiteral("TaramaIlerlemesi"));
    bench->findChild<QDoubleSpinBox *>(QStringLiteral("TaramaSuresi"))->setValue(0.3);
    const QString before = window.w->Memo1->text();

    bench->findChild<QPushButton *>(QStringLiteral("HizlariDene"))->click();
    QVERIFY(!port->Active());
    QTRY_VERIFY_WITH_TIMEOUT(result->toPlainText().startsWith(QStringLiteral("İndikatörün")),
                             30'000);
    QCOMPARE(result->toPlainText().section(u'\n', 0, 0),
             QStringLiteral("İndikatörün baud hızı: 4800."));
    QCOMPARE(progress->value(), progress->maximum());
    QVERIFY(port->Active());
    QCOMPARE(port->userBaudrate(), 9600);
    // The lists only go on as before: no line of the scan's own.
    QVERIFY(window.w->Memo1->text().startsWith(before));
    QVERIFY(!window.w->Memo1->text().contains(QStringLiteral("Port Kapandı.")));

    bench->findChild<QPushButton *>(QStringLiteral("HizlariDene"))->click();
    QTRY_VERIFY(progress->value() >= 1);
    bench->findChild<QPushButton *>(QStringLiteral("TaramayiDurdur"))->click();
    QVERIFY(port->Active());
}

// Ctrl+D from the window, and "Tanı ve rapor..." in each list's context menu.
void BenchTest::isReachedFromMenusAndKeys()
{
    ScaleWindow window;
    window.w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.w.get()));
    QTest::keyClick(window.w.get(), Qt::Key_D, Qt::ControlModifier);
    QTRY_VERIFY(window.w->bench() && window.w->bench()->isVisible());
    window.w->bench()->hide();
    for (MemoEdit *memo : {window.w->Memo1, window.w->Memo2, window.w->Memo3}) {
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                offered << action->text();
                if (action->text() == u"Tanı ve rapor...")
                    action->trigger();
            }
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                memo->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(memo->viewport(), &event);
        QVERIFY2(offered.contains(QStringLiteral("Tanı ve rapor...")),
                 qPrintable(offered.join(u',')));
        QTRY_VERIFY(window.w->bench()->isVisible());
        window.w->bench()->hide();
    }
}

// Every control a screen reader can name and the keyboard reach, each in turn with Tab; the
// bench fits the screen it is shown on.
void BenchTest::namesEveryControlAndFitsTheScreen()
{
    OpenBench bench;
    QVERIFY(QTest::qWaitForWindowExposed(bench.bench));
    QList<QWidget *> controls;
    for (QWidget *child : bench.bench->findChildren<QWidget *>()) {
        if (child->focusPolicy() & Qt::TabFocus && child->isVisible() && child->isEnabled() &&
            !child->inherits("QLineEdit")) {
            controls << child;
            QVERIFY2(!child->accessibleName().isEmpty() ||
                         !child->property("text").toString().isEmpty(),
                     child->metaObject()->className());
        }
    }
    QVERIFY(controls.size() >= 10);
    bench.bench->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(bench.bench));
    bench.control<QPlainTextEdit>("Durum")->setFocus();
    QList<QWidget *> reached;
    for (int i = 0; i < controls.size() * 2 && reached.size() < controls.size(); ++i) {
        QWidget *focus = QApplication::focusWidget();
        // An editable box's line edit stands for the box.
        if (focus && focus->parentWidget() && focus->inherits("QLineEdit"))
            focus = focus->parentWidget();
        if (focus && !reached.contains(focus))
            reached << focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    for (QWidget *control : controls)
        QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
    const QRect room = bench.bench->screen()->availableGeometry();
    QVERIFY(bench.bench->frameGeometry().width() <= room.width());
    QVERIFY(bench.bench->frameGeometry().height() <= room.height());
    // At 1366x768 with everything twice as large the screen holds 683x384 points.
    QVERIFY2(bench.bench->minimumSizeHint().width() <= 683 &&
                 bench.bench->minimumSizeHint().height() <= 384,
             qPrintable(QStringLiteral("%1x%2")
                            .arg(bench.bench->minimumSizeHint().width())
                            .arg(bench.bench->minimumSizeHint().height())));
}

VEZORA_TEST_MAIN(BenchTest)
#include "tst_bench.moc"
