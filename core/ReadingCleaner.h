#pragma once

#include <QString>
#include <QStringView>

// Removes every character with a code of 0x20 or below from both ends, and nothing else.
QString trimControls(const QString &text);
// The same without a copy: a reading of megabytes is looked at, not copied.
QStringView trimmedControls(QStringView text);

// A reading holding a lower-case "t" is left alone: it is not a weight.
bool isLeftUncleaned(const QString &reading);

// The reading trimmed and stripped of its line break, unit, status letters S and U, blanks,
// "+", "!" and "`", with its decimal point turned into a comma.
QString cleanReading(const QString &reading);
