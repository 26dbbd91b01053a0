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
