#pragma once

#include <QString>

struct FormatSettings;

// The numeric box keeps a value as the text an operator would edit, so what the window judges
// is what that text reads back as, not the number parsed.

// The edit text a box set to value holds: grouped, at most three decimals, empty for 0.
QString editTextOf(long double value, const FormatSettings &settings);
// The value a box set to value reads back, rounded to three decimals.
long double valueHeldAs(long double value, const FormatSettings &settings);
// An edit text read back: group separators dropped, then read as a number.
long double readEditText(QString text, const FormatSettings &settings);
