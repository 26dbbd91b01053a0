#pragma once

#include "CaptionLabel.h"
#include "CommPort.h"
#include "ReadingHistory.h"
#include "ReadingPipeline.h"
#include "TimeStamp.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class CalcEdit;
class BenchWindow;
class MemoEdit;
class QComboBox;
class QFileDialog;
class RepaintThrottle;
class SerialPorts;
class WrapButton;

// The one window: it shows what the scale sends and owns the port. Every handler runs under
// the central error display; the rules it applies live in plain functions.
class TDwVezora : public QWidget {
    Q_OBJECT
public:
    explicit TDwVezora(QWidget *parent = nullptr);
    ~TDwVezora() override;

    MemoEdit *Memo1;
    QComboBox *ComboBox1;
    WrapButton *Button1;
    WrapButton *Button2;
    QComboBox *ComboBox2;
    MemoEdit *Memo2;
    CaptionLabel *Label1;
    QFileDialog *SaveDialog1;
    CaptionLabel *Label2;
    CaptionLabel *Label3;
    CaptionLabel *Label4;
    MemoEdit *Memo3;
    CalcEdit *JvCalcEdit1;
    CaptionLabel *lblUyum;
    CaptionLabel *lblMemo2;
    CaptionLabel *lblMemo3;
    CaptionLabel *lblMemo1;

    void FormCreate(QObject *Sender);
    void FormDestroy(QObject *Sender);
    void Button1Click(QObject *Sender);
    void Button2Click(QObject *Sender);

    // The clock the time stamps read; tests set one to reach midnight.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // What came in since the port was opened, and why no reading was compatible.
    QString diagnosisReport() const;
    // The technician's bench: the line live, its bytes, a request, a report to send.
    void showBench();
    BenchWindow *bench() const { return m_bench; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void cpTartimRxChar(QObject *Sender, int Count);
    void VeriTemizle(const QString &Deger);
    void refreshPortList();

    CommPort *cpTartim = nullptr;
    RepaintThrottle *m_repaints = nullptr;
    SerialPorts *m_ports = nullptr;
    // Everything heard: the reading not yet completed, the decoder's state, what the report
    // window explains.
    ReadingPipeline GenelDeger;
    std::function<QDateTime()> m_clock = localNow;
    TimeStampCache m_stamps;
    QDateTime m_readingAt; // the stamp's moment, read once a reading
    qint32 m_seenBaud = CommPort::DefaultBaudrate;
    QString m_seenPort;
    BenchWindow *m_bench = nullptr;
    bool m_lentOpen = false; // the port was open when the bench lent it to a scan
    // The last readings and what became of them, for the bench's chart and the report.
    ReadingHistory m_heard;
};
