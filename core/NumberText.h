#pragma once

#include <QString>
#include <QStringView>

#include <optional>

struct FormatSettings;

// Reads a decimal number: optional blanks, sign, digits with the given decimal separator,
// an optional exponent, optional blanks, nothing else. Empty when the text is not accepted
// or the value overflows.
std::optional<long double> tryReadNumber(QStringView text, QStringView decimalSeparator);

// As above with the settings' separator; 0 for any text that is not a number.
long double readNumber(QStringView text, const FormatSettings &settings);

enum class Decimals { Exactly, AtMost };

// The value with thousands grouping and `decimals` places, rounded half away from zero
// on its 18 significant digits; values of 10^18 and above come out in scientific form.
QString formatNumber(long double value, int decimals, Decimals mode,
                     const FormatSettings &settings);
