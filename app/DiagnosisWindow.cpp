/*
 * Shows a read-only text report in a dialog, filled by the function given at construction. That
 * function is called on every show and on each press of the refresh button, so the text is current
 * whenever it is seen. The close button goes through reject.
 */
#include "DiagnosisWindow.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The text edit is created with the dialog as its parent, so it is deleted together with the
// dialog.
DiagnosisWindow::DiagnosisWindow(std::function<QString()> report, QWidget *parent)
    : QDialog(parent), m_report(std::move(report)), m_text(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("DiagnosisWindow"));
    setWindowTitle(QStringLiteral("Tanı Raporu"));
    m_text->setObjectName(QStringLiteral("Rapor"));
    m_text->setReadOnly(true);
    m_text->setAccessibleName(QStringLiteral("Tanı"));
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *again = buttons->addButton(QStringLiteral("Yenile"), QDialogButtonBox::ActionRole);
    again->setObjectName(QStringLiteral("Yenile"));
    QPushButton *close = buttons->addButton(QStringLiteral("Kapat"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Kapat"));
    connect(again, &QPushButton::clicked, this, &DiagnosisWindow::refresh);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(520, 300);
}

void DiagnosisWindow::refresh()
{
    // Replaces the whole text, so any scroll position or selection in it is lost.
    m_text->setPlainText(m_report());
}

void DiagnosisWindow::showEvent(QShowEvent *event)
{
    // The text is filled before the base handler runs, so the first frame already shows the fresh
    // report.
    refresh();
    QDialog::showEvent(event);
}
