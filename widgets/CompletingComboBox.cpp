#include "CompletingComboBox.h"

#include "DescribedItemDelegate.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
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
    view()->installEventFilter(this);
}

// The list opens on the entry the box holds, not on the one last picked: with "COM3" typed,
// Return in the list keeps COM3. Text that is no entry highlights none, and Return keeps it.
void CompletingComboBox::showPopup()
{
    emit aboutToShowList();
    const QString typed = currentText();
    int match = findText(typed, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (match < 0)
        match = findText(typed, Qt::MatchFixedString);
    QComboBox::showPopup();
    QAbstractItemView *list = view();
    if (match < 0) {
        list->selectionModel()->clear();
        list->setCurrentIndex(QModelIndex());
        return;
    }
    const QModelIndex entry = model()->index(match, modelColumn(), rootModelIndex());
    list->setCurrentIndex(entry);
    list->scrollTo(entry);
}

CompletingComboBox::KeptEdit::KeptEdit(QComboBox *box)
    : m_box(box), m_text(box->lineEdit()->text()), m_cursor(box->lineEdit()->cursorPosition()),
      m_selectionStart(box->lineEdit()->selectionStart()),
      m_selectionLength(int(box->lineEdit()->selectedText().size()))
{
}

CompletingComboBox::KeptEdit::~KeptEdit()
{
    QLineEdit *edit = m_box->lineEdit();
    if (edit->text() == m_text)
        return;
    edit->setText(m_text);
    if (m_selectionStart >= 0)
        edit->setSelection(m_selectionStart, m_selectionLength);
    else
        edit->setCursorPosition(m_cursor);
}

void CompletingComboBox::setItemDescription(int index, const QString &description)
{
    const KeptEdit kept(this);
    if (!description.isEmpty() && !qobject_cast<DescribedItemDelegate *>(view()->itemDelegate()))
        view()->setItemDelegate(new DescribedItemDelegate(view()));
    const QVariant value = description.isEmpty() ? QVariant() : QVariant(description);
    for (const int role : {DescribedItemDelegate::kDescriptionRole,
                           int(Qt::AccessibleDescriptionRole), int(Qt::ToolTipRole)})
        setItemData(index, value, role);
}

// Return in a list with nothing highlighted closes it, the typed text kept; Qt's list would
// stay open.
bool CompletingComboBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view() && event->type() == QEvent::KeyPress &&
        !view()->currentIndex().isValid()) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            hidePopup();
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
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
