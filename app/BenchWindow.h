#pragma once

#include "WeightChart.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QDoubleSpinBox;
class QProgressBar;
class RateScanner;
class QComboBox;
class QFileDialog;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTimer;

// What the bench shows, asked of the window each time, and the one way it reaches the port.
struct BenchFeed {
    std::function<QString()> status;   // the live figures
    std::function<QString()> findings; // the verdict, why, and what to change
    std::function<QString()> bytes;    // the last bytes as a hex view
    std::function<qint64()> evidence;  // changes whenever the line brings anything
    std::function<QList<ChartPoint>()> chart;
    std::function<QString()> report; // the whole report, as text
    // Writes to the indicator; throws what the port raises.
    std::function<void(const QByteArray &)> send;
    // Lends the port to a scan of the rates: closed for it, its name returned; handed back,
    // it is open again, at its rate, if it was open before.
    std::function<QString()> lendPort;
    std::function<void()> takeBackPort;
};

// The technician's bench beside the main window: the line live (its figures, its bytes, the
// weights' chart), the findings, a request to an indicator that answers only when asked, and
// a report to send. Figures are read a few times a second while it is shown; the rest only
// when the line brought something new, so a verdict changes only with the evidence.
class BenchWindow : public QDialog {
    Q_OBJECT
public:
    BenchWindow(BenchFeed feed, QWidget *parent);

    // Everything, now.
    void refresh();
    // Beside the main window where the screen has room, the first time it is shown.
    void placeBesideParent();
    // The request box's bytes to the indicator, and again every N seconds when asked.
    void sendRequest();
    void saveReportTo(const QString &path);
    // Every common rate on the port's device, a few seconds each, the port lent for it.
    void tryTheRates();

    // The requests indicators commonly answer, C escapes as typed, and who answers them.
    static QList<std::pair<QString, QString>> commonRequests();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void tick();
    bool sendOnce(); // false when the request is not one that can be sent
    void chooseReportFile();

    BenchFeed m_feed;
    qint64 m_lastEvidence = -1;
    bool m_placed = false;
    QPlainTextEdit *m_status;
    WeightChart *m_chart;
    QPlainTextEdit *m_bytes;
    QPushButton *m_pause;
    QComboBox *m_request;
    QCheckBox *m_repeat;
    QSpinBox *m_interval;
    QLabel *m_requestNote;
    QPlainTextEdit *m_findings;
    QPushButton *m_scan;
    QDoubleSpinBox *m_scanSeconds;
    QProgressBar *m_scanProgress;
    QPushButton *m_scanCancel;
    QPlainTextEdit *m_scanResult;
    RateScanner *m_scanner = nullptr;
    QFileDialog *m_reportDialog = nullptr;
    QTimer *m_live;
    QTimer *m_repeating;
};
