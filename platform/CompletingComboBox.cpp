#include "CompletingComboBox.h"

#include <QLineEdit>

CompletingComboBox::CompletingComboBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Qt's completer keeps the typed case; a device name's case matters here.
    setCompleter(nullptr);
    connect(lineEdit(), &QLineEdit::textEdited, this, &CompletingComboBox::complete);
}

void CompletingComboBox::complete(const QString &typed)
{
    // Deleting must not bring back what was just deleted.
    const bool grew = typed.size() > m_lastLength;
    m_lastLength = typed.size();
    QLineEdit *edit = lineEdit();
    if (!grew || typed.isEmpty() || edit->cursorPosition() != typed.size())
        return;
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        if (entry.startsWith(typed, Qt::CaseInsensitive)) {
            edit->setText(entry);
            edit->setSelection(int(entry.size()), int(typed.size() - entry.size()));
            return;
        }
    }
}
