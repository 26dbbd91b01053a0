#include "CompletingComboBox.h"

#include <QLineEdit>

CompletingComboBox::CompletingComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's completer keeps the typed case; a device name's case matters here.
    setCompleter(nullptr);
    QLineEdit *edit = lineEdit();
    // The line edit signals an edit before the change it made, so these still hold the text
    // from before the edit when complete() runs.
    connect(edit, &QLineEdit::textEdited, this, &CompletingComboBox::complete);
    connect(edit, &QLineEdit::textChanged, this, &CompletingComboBox::remember);
    connect(edit, &QLineEdit::selectionChanged, this, &CompletingComboBox::remember);
    remember();
}

void CompletingComboBox::showPopup()
{
    emit aboutToShowList();
    QComboBox::showPopup();
}

void CompletingComboBox::remember()
{
    m_before = lineEdit()->text();
    m_beforeSelected = lineEdit()->selectedText().size();
}

void CompletingComboBox::complete(const QString &edited)
{
    QLineEdit *edit = lineEdit();
    const bool extended = edited.size() > m_before.size() - m_beforeSelected;
    if (!extended || edit->cursorPosition() != edited.size())
        return;
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (entry.startsWith(edited, Qt::CaseInsensitive)) {
            edit->setText(entry);
            edit->setSelection(int(entry.size()), int(edited.size() - entry.size()));
            return;
        }
    }
}
