#pragma once

#include <QDialog>

#include <functional>

class QPlainTextEdit;

// A small report beside the main window: why no reading was compatible and what to change.
// It asks for the report each time it is shown or refreshed.
class DiagnosisWindow : public QDialog {
public:
    DiagnosisWindow(std::function<QString()> report, QWidget *parent);

    void refresh();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::function<QString()> m_report;
    QPlainTextEdit *m_text;
};
