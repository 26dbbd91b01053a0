/*
 * Builds the main window at fixed pixel positions and carries each reading through it. Bytes on
 * cpTartim raise RxChar, and cpTartimRxChar lets GenelDeger assemble them into a complete reading,
 * stamps it and lists it raw. VeriTemizle then judges the reading, lists its cleaned and trimmed
 * forms and sets the verdict. Button1Click opens or closes the port; opening clears the verdict,
 * the seen readings and m_heard, and records in m_seenPort and m_seenBaud the line that
 * diagnosisReport and the bench describe. The button and port handlers run inside guarded.
 */
#include "DwVezoraU.h"

#include "BenchReport.h"
#include "BenchWindow.h"
#include "CalcEdit.h"
#include "CaptionLabel.h"
#include "CommPort.h"
#include "CompletingComboBox.h"
#include "ExceptionGuard.h"
#include "FormatSettings.h"
#include "IntegerText.h"
#include "Judgement.h"
#include "ListFile.h"
#include "LiveStatus.h"
#include "MemoEdit.h"
#include "NumberText.h"
#include "PlainIconProvider.h"
#include "PortName.h"
#include "RegionalSettings.h"
#include "RepaintThrottle.h"
#include "SerialPorts.h"
#include "ShownText.h"
#include "SystemAdvice.h"
#include "TimeStamp.h"
#include "WindowFonts.h"
#include "WrapButton.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QSysInfo>

namespace {

// The first line every list holds when it is created.
const QString kNoData = QStringLiteral("GELEN VERİ YOK !");
// Placeholder caption for the result labels, and the value the verdict is reset to.
const QString kEmptyCaption = QStringLiteral("...");

// Both roles are set because labels paint their text with WindowText and edit fields with Text.
void paintRed(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    palette.setColor(QPalette::Text, Qt::red);
    widget->setPalette(palette);
}

// Names a widget and places it in absolute pixels, returning it so that creation and placement fit
// in one expression.
template <typename W>
W *place(W *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// Qt reads "[*]" in a title as the place of its "modified" marker and drops it; a doubled
// one stands for itself.
void setLiteralTitle(QWidget *window, const QString &text)
{
    // The doubling is applied after captionOf. For example, a reading "12[*]" becomes the title
    // text "12[*][*]", which Qt shows as "12[*]".
    window->setWindowTitle(
        captionOf(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

CaptionLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int left, int top,
                        const QFont &font)
{
    auto *label = new CaptionLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setFont(font);
    label->move(left, top);
    label->setCaption(captionOf(text));
    return label;
}

// Items are added first and the edit text second, so the shown text need not be one of the items.
CompletingComboBox *makeCombo(QWidget *parent, const QStringList &items, const QString &text)
{
    auto *combo = new CompletingComboBox(parent);
    combo->addItems(items);
    combo->setEditText(text);
    return combo;
}

MemoEdit *makeMemo(QWidget *parent)
{
    auto *memo = new MemoEdit(parent);
    memo->appendLine(kNoData);
    return memo;
}

} // namespace

// The window stays above other windows, offers no maximize button, and keeps its children at fixed
// pixel positions inside 702×452.
TDwVezora::TDwVezora(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DwVezora"));
    setWindowTitle(QStringLiteral("Vezora"));
    setFont(windowFont(11));
    // The button-face colour as background, without making Button the children's role.
    QPalette facePalette = palette();
    facePalette.setColor(QPalette::Window, facePalette.color(QPalette::Button));
    setPalette(facePalette);
    setAutoFillBackground(true);
    resize(702, 452);

    const QFont headingFont = windowFont(11, true);
    const QFont lastValueFont = windowFont(19, true);
    const QFont bigFont = windowFont(27);

    Memo1 = place(makeMemo(this), "Memo1", 80, 80, 273, 99);
    ComboBox1 =
        place(makeCombo(this,
                        {QStringLiteral("COM1"), QStringLiteral("COM2"), QStringLiteral("COM3"),
                         QStringLiteral("COM4"), QStringLiteral("COM5"), QStringLiteral("COM6")},
                        QStringLiteral("COM3")),
              "ComboBox1", 80, 13, 145, 21);
    Button1 =
        place(new WrapButton(QStringLiteral("Port Aç/Kapat"), this), "Button1", 228, 13, 63, 45);
    Button2 =
        place(new WrapButton(QStringLiteral("Listeyi Kaydet"), this), "Button2", 290, 13, 63, 45);
    ComboBox2 = place(
        makeCombo(this, {QStringLiteral("9600"), QStringLiteral("19200")}, QStringLiteral("9600")),
        "ComboBox2", 80, 37, 145, 21);
    Memo2 = place(makeMemo(this), "Memo2", 80, 249, 273, 122);
    Memo2->setReadOnly(true);
    Label1 = makeLabel(this, "Label1", QStringLiteral("Vs. 1.02.19"), 8, 431, windowFont(11));
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setNameFilter(QStringLiteral("Txt (*.txt)"));
    SaveDialog1->setOption(QFileDialog::HideNameFilterDetails);
    // The file is replaced without a question, and named exactly as typed.
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    // Static so that the provider outlives every dialog; the dialog is handed only a pointer to
    // it.
    static PlainIconProvider iconsByKind;
    SaveDialog1->setIconProvider(&iconsByKind);
    Label2 = makeLabel(this, "Label2", QStringLiteral("Gelen Veriler"), 80, 64, headingFont);
    Label3 = makeLabel(this, "Label3", QStringLiteral("Temizlenmiş Veri"), 80, 232, headingFont);
    Label4 =
        makeLabel(this, "Label4", QStringLiteral("Anlık Gelen Temiz Veri"), 368, 64, headingFont);
    Memo3 = place(makeMemo(this), "Memo3", 368, 80, 273, 99);
    JvCalcEdit1 = place(new CalcEdit(this), "JvCalcEdit1", 418, 249, 177, 41);
    JvCalcEdit1->setFont(bigFont);
    paintRed(JvCalcEdit1);
    lblUyum = makeLabel(this, "lblUyum", kEmptyCaption, 359, 296, bigFont);
    // Replaces the position makeLabel set with a full 305×75 box, so the large verdict text can
    // wrap and stay centred inside it.
    lblUyum->setGeometry(359, 296, 305, 75);
    lblUyum->setAlignment(Qt::AlignCenter);
    lblUyum->setWordWrap(true);
    paintRed(lblUyum);
    lblMemo2 = makeLabel(this, "lblMemo2", kEmptyCaption, 80, 371, lastValueFont);
    lblMemo3 = makeLabel(this, "lblMemo3", kEmptyCaption, 368, 177, lastValueFont);
    lblMemo1 = makeLabel(this, "lblMemo1", kEmptyCaption, 80, 177, lastValueFont);
    for (QLabel *label : {lblMemo1, lblMemo2, lblMemo3})
        paintRed(label);
    // These two reach a pixel into the list above them; beneath it, a list that scrolls does
    // not repaint them with every frame. Their text starts lower and stays in view.
    lblMemo1->stackUnder(Memo1);
    lblMemo3->stackUnder(Memo3);

    // What a screen reader says: each list by the heading above it, the box by what it
    // holds, the result labels (read by their text) by what they report.
    Memo1->setAccessibleName(Label2->text());
    Memo2->setAccessibleName(Label3->text());
    Memo3->setAccessibleName(Label4->text());
    JvCalcEdit1->setAccessibleName(QStringLiteral("Okunan Değer"));
    ComboBox1->setAccessibleName(QStringLiteral("Port"));
    ComboBox2->setAccessibleName(QStringLiteral("Baud Hızı"));
    lblMemo1->setAccessibleDescription(QStringLiteral("Son gelen ham veri"));
    lblMemo2->setAccessibleDescription(QStringLiteral("Son temizlenmiş veri"));
    lblMemo3->setAccessibleDescription(QStringLiteral("Son anlık gelen temiz veri"));
    lblUyum->setAccessibleDescription(QStringLiteral("Programa uyumluluk sonucu"));

    // The names above are Windows'; the devices this machine has follow them.
    m_ports = new SerialPorts(this);
    // The list is filled once now, then again whenever SerialPorts reports a change and just
    // before the port list drops down.
    refreshPortList();
    connect(m_ports, &SerialPorts::changed, this, &TDwVezora::refreshPortList);
    connect(static_cast<CompletingComboBox *>(ComboBox1), &CompletingComboBox::aboutToShowList,
            this, &TDwVezora::refreshPortList);

    // Stamps and numbers follow the user's regional settings as they change.
    connect(new RegionalSettingsWatch(this), &RegionalSettingsWatch::changed, this,
            [] { FormatSettings::setCurrent(userFormatSettings()); });

    // Tab order runs from the raw list through the port box, both buttons and the rate box to the
    // cleaned list, the live list and the value box; focus starts on the raw list.
    setTabOrder(Memo1, ComboBox1);
    setTabOrder(ComboBox1, Button1);
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, ComboBox2);
    setTabOrder(ComboBox2, Memo2);
    setTabOrder(Memo2, Memo3);
    setTabOrder(Memo3, JvCalcEdit1);
    Memo1->setFocus();

    // The bench is an extra, reached from the keyboard, a right click on the window or on a
    // list: the window itself looks exactly as it always has.
    auto *bench = new QAction(QStringLiteral("Tanı ve rapor..."), this);
    bench->setObjectName(QStringLiteral("actTaniVeRapor"));
    bench->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
    // WindowShortcut makes Ctrl+D work wherever focus is inside this window.
    bench->setShortcutContext(Qt::WindowShortcut);
    connect(bench, &QAction::triggered, this, &TDwVezora::showBench);
    addAction(bench);
    // With ActionsContextMenu the actions added to the window form its right-click menu, which
    // here holds only the bench action.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    for (MemoEdit *memo : {Memo1, Memo2, Memo3})
        memo->addMenuAction(bench);

    m_repaints = new RepaintThrottle(this);
    for (MemoEdit *memo : {Memo1, Memo2, Memo3})
        memo->scrollBeforePaintsOf(m_repaints);
    connect(Button1, &QPushButton::clicked, this,
            [this] { guarded([this] { Button1Click(Button1); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded([this] { Button2Click(Button2); }); });
    // Runs last, after every widget exists; it creates the port, which the button handlers use.
    guarded([this] { FormCreate(this); });
}

TDwVezora::~TDwVezora()
{
    // Closes an open port while the window's members and children still exist.
    guarded([this] { FormDestroy(this); });
}

void TDwVezora::FormCreate(QObject *)
{
    // Sending waits on CTS and DSR, DTR and RTS are set to Disabled, and software flow control is
    // off both ways. RxChar is handled inside guarded, like the buttons.
    cpTartim = new CommPort(this);
    cpTartim->setObjectName(QStringLiteral("cpTartim"));
    CommPort::FlowControl &flow = cpTartim->flowControl();
    flow.outCtsFlow = true;
    flow.outDsrFlow = true;
    flow.controlDtr = CommPort::DtrControl::Disabled;
    flow.controlRts = CommPort::RtsControl::Disabled;
    flow.xonXoffOut = false;
    flow.xonXoffIn = false;
    flow.dsrSensitivity = false;
    flow.txContinueOnXoff = false;
    connect(cpTartim, &CommPort::RxChar, this, [this](QObject *sender, int count) {
        guarded([&] { cpTartimRxChar(sender, count); });
    });
}

void TDwVezora::FormDestroy(QObject *)
{
    // The null check covers a port that was never created.
    if (cpTartim && cpTartim->Active())
        cpTartim->Close();
}

void TDwVezora::Button1Click(QObject *)
{
    // One button toggles the port. Closing keeps the lists and the verdict as they are.
    if (cpTartim->Active()) {
        cpTartim->Close();
        Memo1->appendLine(QStringLiteral("Port Kapandı."));
        return;
    }
    // A rate box that does not read as an integer, e.g. "abc", opens the port at
    // CommPort::DefaultBaudrate.
    const qint32 baud =
        tryReadInteger(ComboBox2->currentText()).value_or(CommPort::DefaultBaudrate);
    cpTartim->setDeviceName(ComboBox1->currentText());
    cpTartim->setUserBaudrate(baud);
    cpTartim->Open();
    // A verdict belongs to the session that earned it: the scale on the line may be another.
    lblUyum->setText(kEmptyCaption);
    GenelDeger.clearSeen();
    m_heard.clear();
    // Taken from what was just opened rather than read from the boxes later, so the report and the
    // bench describe this session even after the boxes are edited.
    m_seenBaud = baud;
    m_seenPort = ComboBox1->currentText();
    Memo1->appendLine(QStringLiteral("Port Açıldı."));
}

void TDwVezora::Button2Click(QObject *)
{
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    // value(0) gives an empty path when nothing was selected.
    const QString path = SaveDialog1->selectedFiles().value(0);
    // The next dialog starts where this one ended.
    SaveDialog1->selectFile(path);
    saveListFile(
        path, [this](const std::function<void(QStringView)> &sink) { Memo1->forEachPiece(sink); });
}

void TDwVezora::cpTartimRxChar(QObject *, int)
{
    // take returns a reading only once one is complete, so most calls end at the check below.
    const std::optional<QString> reading = GenelDeger.take(cpTartim->ReadText());
    if (!reading)
        return;
    // One clock read serves both the stamp in the raw list and the history entry that VeriTemizle
    // writes.
    m_readingAt = m_clock();
    Memo1->appendLine(*reading,
                      QStringLiteral(" - ") + m_stamps(m_readingAt, FormatSettings::current()));
    lblMemo1->setCaption(captionOf(*reading));
    VeriTemizle(*reading);
}

void TDwVezora::VeriTemizle(const QString &Deger)
{
    // The verdict is set once, with what the steps below decide: nothing is drawn between
    // the reset and the verdict, and a repeated verdict then changes nothing on screen.
    QString verdict = kEmptyCaption;
    // judge sets this to how the reading is counted, and it is stored with the reading in m_heard.
    ReadingCount count = ReadingCount::Counted;
    const Judgement judged = GenelDeger.judge(Deger, FormatSettings::current(), &count);
    // True only when cleaning succeeded and the trimmed text reads as a number with the current
    // decimal separator.
    const bool isNumber =
        judged.cleaned &&
        tryReadNumber(judged.trimmed, FormatSettings::current().decimalSeparator).has_value();
    m_heard.add(
        {m_readingAt, Deger, judged.cleaned, isNumber, judged.number, judged.compatible, count});
    if (judged.cleaned) {
        Memo2->appendLine(judged.cleanedText);
        lblMemo2->setCaption(captionOf(judged.cleanedText));
        setLiteralTitle(this, Deger);
        Memo3->appendLine(judged.trimmed);
        lblMemo3->setCaption(captionOf(judged.trimmed));
        JvCalcEdit1->setValue(judged.number);
        // The verdict appears only when the value box holds a positive value. A cleaned reading of
        // 0 or -1.5 leaves "...".
        if (JvCalcEdit1->value() > 0)
            verdict = compatibleText();
    }
    lblUyum->setText(verdict);
    // Lets pending paints and other events run now, so the updated lists and labels show before
    // the next bytes are handled.
    QCoreApplication::processEvents();
}

QString TDwVezora::diagnosisReport() const
{
    // Judged against the line this session opened: m_seenPort mapped to its device path, and
    // m_seenBaud. Before the first open, the port name is empty.
    const Diagnosis diagnosis =
        diagnose(GenelDeger.seen(), lineContextFor(devicePath(m_seenPort), m_seenBaud));
    QString text = summaryOf(GenelDeger.seen()) + QStringLiteral("\n\n") +
                   verdictText(diagnosis.verdict) + QStringLiteral("\n\n");
    for (const Finding &finding : diagnosis.findings)
        text += QStringLiteral("• ") + finding.text + QStringLiteral("\n\n");
    // trimmed drops the blank lines after the last finding.
    return text.trimmed();
}

void TDwVezora::showBench()
{
    // The bench is built once and reused. Its feed functions read the window's live state each
    // time they are called.
    if (!m_bench) {
        const auto line = [this] {
            // While the port is open, the line is the one the session opened; while it is closed,
            // it is what the boxes would open now.
            const bool open = cpTartim->Active();
            return LineState{
                open ? m_seenPort : ComboBox1->currentText(),
                open ? m_seenBaud
                     : tryReadInteger(ComboBox2->currentText()).value_or(CommPort::DefaultBaudrate),
                open, GenelDeger.recentBytes().millisecondsSinceLastByte()};
        };
        const auto diagnosis = [this] {
            return diagnose(GenelDeger.seen(), lineContextFor(devicePath(m_seenPort), m_seenBaud));
        };
        BenchFeed feed;
        feed.status = [=] { return liveStatus(GenelDeger.seen(), diagnosis().verdict, line()); };
        feed.findings = [this] { return diagnosisReport(); };
        feed.bytes = [this] { return byteDump(GenelDeger.recentBytes()); };
        feed.evidence = [this] { return GenelDeger.recentBytes().total(); };
        feed.chart = [this] { return chartPointsOf(m_heard.entries()); };
        feed.report = [=] {
            const ReportFacts facts{QDateTime::currentDateTime(), QSysInfo::machineHostName(),
                                    QStringLiteral(VEZORA_VERSION), line()};
            return reportText(facts, GenelDeger.seen(), diagnosis(), m_heard.entries(),
                              GenelDeger.recentBytes());
        };
        // The only write of the window program: the operator asked for it on the bench.
        feed.send = [this](const QByteArray &bytes) { cpTartim->WriteText(bytes); };
        // The lists and the verdict stay as they are: the port is only lent for a while.
        feed.lendPort = [this] {
            // Remembers whether to reopen. If the port was closed, takeBackPort does nothing.
            m_lentOpen = cpTartim->Active();
            if (m_lentOpen)
                cpTartim->Close();
            return m_lentOpen ? m_seenPort : ComboBox1->currentText();
        };
        feed.takeBackPort = [this] {
            // exchange clears the flag, so a second takeBackPort cannot open the port again.
            if (std::exchange(m_lentOpen, false))
                cpTartim->Open();
        };
        m_bench = new BenchWindow(std::move(feed), this);
    }
    // Each call also repositions, raises and refreshes a bench that is already open.
    m_bench->placeBesideParent();
    m_bench->show();
    m_bench->raise();
    m_bench->activateWindow();
    m_bench->refresh();
}

void TDwVezora::refreshPortList()
{
    // The six fixed COM names from the constructor stay at the front; only the items after them
    // mirror the devices found.
    constexpr int kWindowsNames = 6;
    const QStringList found = m_ports->names();
    const QHash<QString, QString> described = m_ports->descriptions();
    auto *box = static_cast<CompletingComboBox *>(ComboBox1);
    const auto describe = [&] {
        for (int i = 0; i < box->count(); ++i)
            box->setItemDescription(i, described.value(box->itemText(i)));
    };
    QStringList listed;
    for (int i = kWindowsNames; i < ComboBox1->count(); ++i)
        listed << ComboBox1->itemText(i);
    // For example, with items COM1…COM6 plus ttyUSB0 and found {ttyUSB0}, the lists are equal:
    // only the descriptions are refreshed and nothing is removed.
    if (listed == found) {
        describe();
        return;
    }
    // From here the tail of the list is rebuilt while this KeptEdit on the box lives.
    const CompletingComboBox::KeptEdit kept(box);
    // Removing index 6 again and again drops every item after the fixed six.
    while (ComboBox1->count() > kWindowsNames)
        ComboBox1->removeItem(kWindowsNames);
    ComboBox1->addItems(found);
    describe();
}

void TDwVezora::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A system locale change reloads the number and date formats, alongside the regional-settings
    // watch set up in the constructor.
    if (event->type() == QEvent::LocaleChange)
        FormatSettings::reloadFromSystem();
}
