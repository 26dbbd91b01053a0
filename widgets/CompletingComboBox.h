#pragma once

#include <QComboBox>

// An editable combo box that completes a typed beginning, in any case, to the first list
// entry it starts, taking the entry's own spelling and selecting the completed rest. Text
// that starts no entry is kept as typed and never joins the list. Only typing that extends
// the text completes: deleting never brings back what was just deleted.
class CompletingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CompletingComboBox(QWidget *parent = nullptr);
    void showPopup() override;

    // Whatever the operator has typed or picked stays while it lives, caret and selection
    // included: Qt puts the current entry's text back into the box when the list changes.
    class KeptEdit {
    public:
        explicit KeptEdit(QComboBox *box);
        ~KeptEdit();
        KeptEdit(const KeptEdit &) = delete;
        KeptEdit &operator=(const KeptEdit &) = delete;

    private:
        QComboBox *m_box;
        QString m_text;
        int m_cursor;
        int m_selectionStart;
        int m_selectionLength;
    };

    // The list shows the entry as this description (the box still takes the entry's text), and
    // a screen reader says it too. The list keeps Qt's own drawing until a first description.
    void setItemDescription(int index, const QString &description);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // The list is about to drop down: the moment to bring it up to date.
    void aboutToShowList();

private:
    void remember();
    void complete(const QString &edited);

    // The text as it stood before the operator's edit, and how much of it was selected
    // (typing replaces a selection, so a completed rest typed over is no loss).
    QString m_before;
    qsizetype m_beforeSelected = 0;
};
