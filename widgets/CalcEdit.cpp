/*
 * Implements the box's two faces: setValue stores a value and an edit text made with the current
 * separators, and showValue picks which one to display by focus. focusOutEvent turns typed text
 * back into the value, and changeEvent redraws when the locale changes.
 */
#include "CalcEdit.h"

#include "FormatSettings.h"
#include "HeldValue.h"
#include "NumberText.h"

#include <QEvent>

namespace {

constexpr int kDecimals = 3;

} // namespace

CalcEdit::CalcEdit(QWidget *parent) : QLineEdit(parent)
{
    showValue();
}

void CalcEdit::setValue(long double value)
{
    const FormatSettings &settings = FormatSettings::current();
    // A steady scale repeats its weight: the same value in the same formats is shown already.
    if (m_formattedWith && !hasFocus() && value == m_value &&
        m_formattedWith->first == settings.decimalSeparator &&
        m_formattedWith->second == settings.thousandSeparator)
        return;
    m_formattedWith.emplace(settings.decimalSeparator, settings.thousandSeparator);
    m_value = value;
    m_editText = editTextOf(value, settings);
    showValue();
}

long double CalcEdit::value() const
{
    // While focused, the live text is read, so typing counts before focus leaves.
    return readEditText(hasFocus() ? text() : m_editText, FormatSettings::current());
}

QString CalcEdit::editText() const
{
    return hasFocus() ? text() : m_editText;
}

void CalcEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    showValue();
}

void CalcEdit::focusOutEvent(QFocusEvent *event)
{
    // What the operator typed becomes the box's value, as in any numeric field.
    m_editText = text();
    m_value = readEditText(m_editText, FormatSettings::current());
    // Cleared so that the next setValue rebuilds the text even for an equal value.
    m_formattedWith.reset();
    QLineEdit::focusOutEvent(event);
    showValue();
}

void CalcEdit::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::LocaleChange) {
        m_formattedWith.reset();
        showValue();
    }
}

void CalcEdit::showValue()
{
    const Qt::Alignment alignment =
        hasFocus() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::Alignment(Qt::AlignCenter);
    // Unfocused, zero shows as 0 followed by three zero decimals in the current separators.
    const QString shown =
        hasFocus() ? m_editText
                   : formatNumber(m_value, kDecimals, Decimals::Exactly, FormatSettings::current());
    // The same value again repaints nothing.
    if (alignment != this->alignment())
        setAlignment(alignment);
    if (shown != text())
        setText(shown);
}
