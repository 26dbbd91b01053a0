/*
 * Builds the technician's bench dialog and drives it entirely through the BenchFeed callbacks.
 * While the dialog is shown, a quarter-second timer reads the status on every tick, but redraws
 * the findings, chart and bytes only when the feed's evidence counter has moved. A request typed
 * with C escapes is turned into bytes and written through the feed, either once or on a repeating
 * timer. That timer stops on unreadable input, on a send failure, on unchecking, and on hide. A
 * rate scan borrows the port from the feed and runs a RateScanner, whose signals drive the
 * progress bar and result box, and the port is handed back when the scan ends.
 */
#include "BenchWindow.h"

#include "ByteEscapes.h"
#include "ExceptionGuard.h"
#include "RateScanner.h"
#include "ReportFile.h"
#include "ShownText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A few times a second: the figures move, the eye can follow, the line is not slowed.
constexpr int kLiveMilliseconds = 250;

// Makes a read-only text view owned by parent. The object name is built from Latin-1, and the
// accessible name is given separately, so the two can differ.
QPlainTextEdit *readOnlyText(QWidget *parent, const char *name, const QString &spoken)
{
    auto *text = new QPlainTextEdit(parent);
    text->setObjectName(QString::fromLatin1(name));
    text->setAccessibleName(spoken);
    text->setReadOnly(true);
    // Tab leaves the box, as in any read-only view, instead of being typed.
    text->setTabChangesFocus(true);
    return text;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, const QString &spoken)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(spoken);
    // Not auto-default, so Enter in the editable request box or a spin box does not press
    // whichever dialog button last had focus.
    b->setAutoDefault(false);
    return b;
}

QLabel *buddyLabel(const QString &text, QWidget *buddy)
{
    // The label is parented to the buddy's parent, so the buddy must already have a parent. The
    // buddy link makes the label's & mnemonic move focus to the buddy.
    auto *label = new QLabel(text, buddy->parentWidget());
    label->setBuddy(buddy);
    return label;
}

} // namespace

QList<std::pair<QString, QString>> BenchWindow::commonRequests()
{
    // Each pair is the request as the box shows it, with its escapes still typed as backslash
    // text, and the tooltip for that item. The text becomes bytes only when sent, through
    // bytesFromEscapes.
    return {{QStringLiteral("SI\\r\\n"), QStringLiteral("MT-SICS (Mettler Toledo): anlık ağırlık")},
            {QStringLiteral("S\\r\\n"), QStringLiteral("MT-SICS: kararlı ağırlık")},
            {QStringLiteral("IP\\r\\n"), QStringLiteral("Ohaus: hemen yazdır")},
            {QStringLiteral("READ\\r\\n"), QStringLiteral("Rinstrum ve benzerleri")},
            {QStringLiteral("P\\r\\n"), QStringLiteral("Yazdır (print) tuşunun karşılığı")},
            {QStringLiteral("W\\r\\n"), QStringLiteral("Ağırlık iste (weight)")},
            {QStringLiteral("\\x05"), QStringLiteral("ENQ: sorulunca cevap veren indikatörler")}};
}

BenchWindow::BenchWindow(BenchFeed feed, QWidget *parent)
    : QDialog(parent), m_feed(std::move(feed)), m_live(new QTimer(this)),
      m_repeating(new QTimer(this))
{
    setObjectName(QStringLiteral("BenchWindow"));
    setWindowTitle(QStringLiteral("Tanı ve Rapor"));

    m_status = readOnlyText(this, "Durum", QStringLiteral("Durum"));
    // Keeps at most 20 lines in the status view; older blocks are dropped from the top.
    m_status->setMaximumBlockCount(20);
    m_chart = new WeightChart(this);
    m_bytes = readOnlyText(this, "SonBaytlar", QStringLiteral("Son baytlar"));
    // A fixed-width font with no wrapping keeps the hex view's columns aligned.
    m_bytes->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_bytes->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_pause = button(this, "Duraklat", QStringLiteral("&Duraklat"), QStringLiteral("Duraklat"));
    // While checked, tick leaves the byte view as it is; the other views still update.
    m_pause->setCheckable(true);
    QPushButton *copy =
        button(this, "Kopyala", QStringLiteral("&Kopyala"), QStringLiteral("Baytları kopyala"));

    m_request = new QComboBox(this);
    m_request->setObjectName(QStringLiteral("Istek"));
    m_request->setAccessibleName(QStringLiteral("İstek"));
    m_request->setEditable(true);
    // Typed requests are sent but never added to the list of items.
    m_request->setInsertPolicy(QComboBox::NoInsert);
    for (const auto &[request, who] : commonRequests()) {
        m_request->addItem(request);
        // count() - 1 is the item just added, so each tooltip lands on its own request.
        m_request->setItemData(m_request->count() - 1, who, Qt::ToolTipRole);
    }
    m_request->setToolTip(QStringLiteral("C kaçışlarıyla: \\r \\n \\t \\\\ \\xHH"));
    m_repeat = new QCheckBox(QStringLiteral("&Her"), this);
    m_repeat->setObjectName(QStringLiteral("Tekrarla"));
    m_repeat->setAccessibleName(QStringLiteral("Tekrarla"));
    m_interval = new QSpinBox(this);
    m_interval->setObjectName(QStringLiteral("TekrarAraligi"));
    m_interval->setAccessibleName(QStringLiteral("Tekrar aralığı (saniye)"));
    // 1 to 3600 seconds; sendRequest multiplies by 1000, so the largest value, 3600000 ms, still
    // fits the timer's int.
    m_interval->setRange(1, 3600);
    m_interval->setValue(1);
    m_interval->setSuffix(QStringLiteral(" saniyede bir"));
    QPushButton *send = button(this, "Iste", QStringLiteral("İs&te"), QStringLiteral("İste"));
    m_requestNote = new QLabel(this);
    m_requestNote->setObjectName(QStringLiteral("IstekSonucu"));
    // Read by its text, as any label: what was sent, or why not.

    m_findings = readOnlyText(this, "Rapor", QStringLiteral("Tanı"));

    m_scan = button(this, "HizlariDene", QStringLiteral("&Hızları dene"),
                    QStringLiteral("Hızları dene"));
    m_scanSeconds = new QDoubleSpinBox(this);
    m_scanSeconds->setObjectName(QStringLiteral("TaramaSuresi"));
    m_scanSeconds->setAccessibleName(QStringLiteral("Her baud hızını dinleme süresi (saniye)"));
    // Listening time per rate, 0.2 to 30 seconds in steps of 0.5, with one decimal shown.
    m_scanSeconds->setRange(0.2, 30);
    m_scanSeconds->setDecimals(1);
    m_scanSeconds->setSingleStep(0.5);
    m_scanSeconds->setValue(2);
    m_scanSeconds->setSuffix(QStringLiteral(" sn her hızda"));
    m_scanProgress = new QProgressBar(this);
    m_scanProgress->setObjectName(QStringLiteral("TaramaIlerlemesi"));
    m_scanProgress->setAccessibleName(QStringLiteral("Taramanın ilerlemesi"));
    // An empty format shows no text on the bar until the first progressed signal sets one.
    m_scanProgress->setFormat(QString());
    m_scanProgress->setValue(0);
    m_scanCancel = button(this, "TaramayiDurdur", QStringLiteral("Taramayı dur&dur"),
                          QStringLiteral("Taramayı durdur"));
    // Enabled only between a scan's start and its ended signal.
    m_scanCancel->setEnabled(false);
    m_scanResult = readOnlyText(this, "TaramaSonucu", QStringLiteral("Taramanın sonucu"));
    // Limits the scan result to about six lines of the view's font.
    m_scanResult->setMaximumHeight(m_scanResult->fontMetrics().lineSpacing() * 6);
    m_scanResult->hide();

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *again =
        button(this, "Yenile", QStringLiteral("&Yenile"), QStringLiteral("Yenile"));
    QPushButton *save = button(this, "RaporuKaydet", QStringLiteral("&Raporu kaydet"),
                               QStringLiteral("Raporu kaydet"));
    QPushButton *close = button(this, "Kapat", QStringLiteral("Ka&pat"), QStringLiteral("Kapat"));
    buttons->addButton(again, QDialogButtonBox::ActionRole);
    buttons->addButton(save, QDialogButtonBox::ActionRole);
    // With RejectRole, a click emits rejected, which is connected to reject below.
    buttons->addButton(close, QDialogButtonBox::RejectRole);

    // Scrolled where the screen is small (1366x768 at scale 2 holds 683x384 points); the
    // buttons stay in view below.
    auto *content = new QWidget;
    // Two equal columns: status and chart share row 1, and every other row spans both columns.
    auto *layout = new QGridLayout(content);
    layout->addWidget(buddyLabel(QStringLiteral("D&urum"), m_status), 0, 0);
    layout->addWidget(m_status, 1, 0);
    layout->addWidget(m_chart, 1, 1);
    auto *bytesRow = new QHBoxLayout;
    bytesRow->addWidget(buddyLabel(QStringLiteral("Son &baytlar"), m_bytes), 1);
    bytesRow->addWidget(m_pause);
    bytesRow->addWidget(copy);
    layout->addLayout(bytesRow, 2, 0, 1, 2);
    layout->addWidget(m_bytes, 3, 0, 1, 2);
    auto *requestRow = new QHBoxLayout;
    requestRow->addWidget(buddyLabel(QStringLiteral("İ&stek"), m_request));
    requestRow->addWidget(m_request, 1);
    requestRow->addWidget(m_repeat);
    requestRow->addWidget(m_interval);
    requestRow->addWidget(send);
    layout->addLayout(requestRow, 4, 0, 1, 2);
    layout->addWidget(m_requestNote, 5, 0, 1, 2);
    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(m_scan);
    scanRow->addWidget(m_scanSeconds);
    scanRow->addWidget(m_scanProgress, 1);
    scanRow->addWidget(m_scanCancel);
    layout->addLayout(scanRow, 6, 0, 1, 2);
    layout->addWidget(m_scanResult, 7, 0, 1, 2);
    layout->addWidget(buddyLabel(QStringLiteral("Ta&nı"), m_findings), 8, 0, 1, 2);
    layout->addWidget(m_findings, 9, 0, 1, 2);
    // The byte view and the findings take the spare height, in equal shares.
    layout->setRowStretch(3, 2);
    layout->setRowStretch(9, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(content);
    // Lets the content grow with the scroll area instead of keeping its size hint.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to what is in it, not to the frame around it.
    scroll->setFocusPolicy(Qt::NoFocus);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(scroll);
    outer->addWidget(buttons);

    connect(copy, &QPushButton::clicked, this,
            [this] { QApplication::clipboard()->setText(m_feed.bytes()); });
    connect(m_pause, &QPushButton::toggled, this, [this](bool paused) {
        // Unpausing calls refresh, which forgets the last evidence, so the frozen bytes are
        // replaced even when nothing new has arrived since.
        if (!paused)
            refresh();
    });
    // A send failure leaves sendOnce through its rethrow and is handled by guarded, as for the
    // timer's repeats.
    connect(send, &QPushButton::clicked, this, [this] { guarded([this] { sendRequest(); }); });
    connect(m_repeat, &QCheckBox::toggled, this, [this](bool on) {
        // Checking the box starts nothing; the repeats begin only with the next click on İste.
        if (!on)
            m_repeating->stop();
    });
    connect(m_repeating, &QTimer::timeout, this, [this] { guarded([this] { sendOnce(); }); });
    connect(again, &QPushButton::clicked, this, &BenchWindow::refresh);
    connect(m_scan, &QPushButton::clicked, this, &BenchWindow::tryTheRates);
    connect(save, &QPushButton::clicked, this, [this] { guarded([this] { chooseReportFile(); }); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_live, &QTimer::timeout, this, &BenchWindow::tick);
    // Only the interval is set here; showEvent starts the timer and hideEvent stops it.
    m_live->setInterval(kLiveMilliseconds);

    // As large as it is meant to be where there is room, no larger than the screen where
    // there is not (1366x768, or the same at scale 2).
    const QSize wanted(640, 680);
    // With no screen yet, a 760x680 area stands in for the available space.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 760, 680);
    // For example, 1366x768 at scale 2 gives 683x384 points; times 0.95 that is 649x365, so the
    // dialog becomes 640x365 and scrolls.
    resize(wanted.boundedTo(room.size() * 0.95));
}

void BenchWindow::refresh()
{
    // -1 makes the next tick's comparison fail, so findings, chart and bytes are all redrawn,
    // unless the feed itself reports -1.
    m_lastEvidence = -1;
    tick();
}

namespace {

// Laid out again only when it changed: most ticks change a figure or two, not the findings.
void showText(QPlainTextEdit *view, const QString &text)
{
    // Comparing first avoids a relayout and keeps the cursor and scroll position when the text is
    // unchanged.
    if (view->toPlainText() != text)
        view->setPlainText(text);
}

} // namespace

void BenchWindow::tick()
{
    // Status is read on every tick, whether or not the line brought anything.
    showText(m_status, m_feed.status());
    const qint64 evidence = m_feed.evidence();
    // Nothing new on the line: the findings, chart and bytes keep what they show.
    if (evidence == m_lastEvidence)
        return;
    m_lastEvidence = evidence;
    showText(m_findings, m_feed.findings());
    m_chart->setPoints(m_feed.chart());
    // When paused, the evidence is still recorded, so the bytes are redrawn only by the refresh
    // that unpausing triggers.
    if (!m_pause->isChecked()) {
        m_bytes->setPlainText(m_feed.bytes());
        // Jumps to the bottom so the newest bytes are in view.
        m_bytes->verticalScrollBar()->setValue(m_bytes->verticalScrollBar()->maximum());
    }
}

bool BenchWindow::sendOnce()
{
    // bytesFromEscapes gives no value when the text cannot be read; an empty result is refused
    // too.
    const std::optional<QByteArray> bytes = bytesFromEscapes(m_request->currentText());
    if (!bytes || bytes->isEmpty()) {
        // A repeat stops at the first request that cannot be sent, and the note says why.
        m_repeating->stop();
        m_requestNote->setText(
            QStringLiteral("Gönderilmedi: isteği okunabilir karakterlerle ya da \\r \\n \\t \\\\ "
                           "\\xHH kaçışlarıyla yazın."));
        return false;
    }
    try {
        m_feed.send(*bytes);
    } catch (...) {
        m_repeating->stop();
        m_requestNote->clear();
        throw;
    }
    // For example, "SI\r\n" becomes 4 bytes; each byte is mapped to one character by fromLatin1
    // before withControlNames shows it.
    m_requestNote->setText(QStringLiteral("Gönderildi %1: %2 (%3 bayt)")
                               .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss")),
                                    withControlNames(QString::fromLatin1(*bytes)))
                               .arg(bytes->size()));
    return true;
}

void BenchWindow::sendRequest()
{
    // Stopping first means a new click restarts the interval from now; a failed send leaves the
    // timer stopped.
    m_repeating->stop();
    if (sendOnce() && m_repeat->isChecked())
        m_repeating->start(m_interval->value() * 1000);
}

void BenchWindow::tryTheRates()
{
    // A second click while a scan runs does nothing.
    if (m_scanner && m_scanner->running())
        return;
    QString portName;
    bool lent = false;
    // lent is set only after lendPort returns, so it stays false if lendPort throws, and then the
    // scan is not started.
    guarded([&] {
        portName = m_feed.lendPort();
        lent = true;
    });
    if (!lent)
        return;
    // Deleting the finished scanner also removes its connections, including the cancel button's,
    // so that button reaches only the new scanner.
    delete m_scanner;
    m_scanner = new RateScanner(portName, m_scanSeconds->value(), this);
    // done counts the finished rates, so the rate being heard is shown as done + 1: done 2 of
    // total 8 at 4800 shows "(3/8)". A baud of 0 means finished.
    connect(m_scanner, &RateScanner::progressed, this, [this](int done, int total, qint32 baud) {
        m_scanProgress->setRange(0, total);
        m_scanProgress->setValue(done);
        m_scanProgress->setFormat(
            baud ? QStringLiteral("%1 baud dinleniyor (%2/%3)").arg(baud).arg(done + 1).arg(total)
                 : QStringLiteral("Bitti"));
    });
    connect(m_scanner, &RateScanner::found, this,
            [this](const QString &text) { m_scanResult->setPlainText(text); });
    // Ended restores the buttons and returns the port through takeBackPort, whether the scan
    // finished or was cancelled.
    connect(m_scanner, &RateScanner::ended, this, [this] {
        m_scan->setEnabled(true);
        m_scanCancel->setEnabled(false);
        guarded([this] { m_feed.takeBackPort(); });
    });
    connect(m_scanCancel, &QPushButton::clicked, m_scanner, &RateScanner::cancel);
    m_scan->setEnabled(false);
    m_scanCancel->setEnabled(true);
    m_scanResult->setPlainText(QStringLiteral("Baud hızları deneniyor..."));
    m_scanResult->show();
    m_scanner->start();
}

void BenchWindow::saveReportTo(const QString &path)
{
    // The saved report combines the feed's full text report with its chart points.
    saveReport(path, m_feed.report(), m_feed.chart());
}

void BenchWindow::chooseReportFile()
{
    // The dialog is made once and reused, so the folder and the filter chosen last time stay for
    // the next save.
    if (!m_reportDialog) {
        m_reportDialog = new QFileDialog(this, QStringLiteral("Raporu kaydet"));
        m_reportDialog->setObjectName(QStringLiteral("RaporDialog"));
        m_reportDialog->setAcceptMode(QFileDialog::AcceptSave);
        m_reportDialog->setNameFilters(
            {QStringLiteral("PDF (*.pdf)"), QStringLiteral("Metin (*.txt)")});
        m_reportDialog->setDefaultSuffix(QStringLiteral("pdf"));
        connect(m_reportDialog, &QFileDialog::filterSelected, this, [this](const QString &filter) {
            // The PDF filter gives a pdf suffix and any other filter gives txt; the suffix is
            // added only when the typed name has none.
            m_reportDialog->setDefaultSuffix(filter.startsWith(u'P') ? QStringLiteral("pdf")
                                                                     : QStringLiteral("txt"));
        });
    }
    // Proposes a name stamped with the current date and time to the minute, ending in .pdf.
    m_reportDialog->selectFile(
        QStringLiteral("vezora-raporu-%1.pdf")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    if (m_reportDialog->exec() != QDialog::Accepted)
        return;
    // value(0) yields an empty path if no file came back.
    saveReportTo(m_reportDialog->selectedFiles().value(0));
}

void BenchWindow::placeBesideParent()
{
    // Runs at most once per dialog, and only when there is a parent and a screen.
    if (m_placed || !parentWidget() || !screen())
        return;
    m_placed = true;
    // Beside the window, not over it: the operator works at both at once. Placed before it
    // is first shown, so the dialog is not centred over the window.
    const QRect room = screen()->availableGeometry();
    const QRect main = parentWidget()->window()->frameGeometry();
    // The parent's frame width minus its client width gives the decoration's width; it is added to
    // this dialog's client width because move places the frame.
    const int frame =
        parentWidget()->window()->frameGeometry().width() - parentWidget()->window()->width();
    const int width = this->width() + frame;
    // The top is clamped into the screen; the max keeps the upper bound from falling below
    // room.top() when the dialog is taller than the room. For a room from 0 to 767 and a height of
    // 365, y falls in 0 to 402.
    const int y =
        std::clamp(main.top(), room.top(), std::max(room.top(), room.bottom() - height()));
    // Right of the window when it fits, one pixel past its right edge; otherwise to its left;
    // otherwise against the screen's right edge.
    if (main.right() + width <= room.right())
        move(main.right() + 1, y);
    else if (main.left() - width >= room.left())
        move(main.left() - width, y);
    else // against the screen's right edge: over the window's right side only
        move(std::max(room.left(), room.right() + 1 - width), y);
}

void BenchWindow::showEvent(QShowEvent *event)
{
    // Refreshing before the timer starts fills the views before the first paint.
    refresh();
    m_live->start();
    QDialog::showEvent(event);
}

void BenchWindow::hideEvent(QHideEvent *event)
{
    // Nothing is written to the port once the operator has put the bench away.
    m_live->stop();
    m_repeating->stop();
    if (m_scanner)
        m_scanner->cancel();
    QDialog::hideEvent(event);
}
