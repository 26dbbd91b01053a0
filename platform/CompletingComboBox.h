#pragma once

#include <QComboBox>

// An editable combo box that completes a typed beginning, in any case, to the first list
// entry it starts, taking the entry's own spelling and selecting the completed rest. Text
// that starts no entry is kept as typed and never joins the list.
class CompletingComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CompletingComboBox(QWidget *parent = nullptr);

private:
    void complete(const QString &typed);

    qsizetype m_lastLength = 0;
};
