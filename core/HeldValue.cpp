/*
 * Passes a value through the numeric box's edit text and back, so callers judge the number the box
 * would hold after formatting and reading.
 */
#include "HeldValue.h"

#include "FormatSettings.h"
#include "NumberText.h"

namespace {

constexpr int kDecimals = 3;

} // namespace

QString editTextOf(long double value, const FormatSettings &settings)
{
    return value == 0 ? QString() : formatNumber(value, kDecimals, Decimals::AtMost, settings);
}

long double valueHeldAs(long double value, const FormatSettings &settings)
{
    return readEditText(editTextOf(value, settings), settings);
}

long double readEditText(QString text, const FormatSettings &settings)
{
    // Group separators are removed first: with "." for grouping and "," for decimals, "1.234,5"
    // reaches readNumber as "1234,5".
    if (!settings.thousandSeparator.isEmpty())
        text.remove(settings.thousandSeparator);
    return readNumber(text, settings);
}
