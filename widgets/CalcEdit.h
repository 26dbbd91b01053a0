#pragma once

#include <QLineEdit>

#include <optional>
#include <utility>

// A numeric box. It keeps a value and an edit text (the value grouped, with at most three
// decimals, empty for 0). Without the focus it shows the value centred with exactly three
// decimals; with the focus it shows the edit text. Reading the value re-reads the edit
// text, so it comes back rounded to three decimals, and never fails.
class CalcEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CalcEdit(QWidget *parent = nullptr);

    void setValue(long double value);
    long double value() const;
    QString editText() const;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showValue();

    long double m_value = 0;
    QString m_editText;
    // The separators m_editText was made with by setValue; none once typed text replaced it.
    std::optional<std::pair<QString, QString>> m_formattedWith;
};
