#pragma once

#include <QString>

struct FormatSettings;

// What becomes of one completed reading: the same steps the window takes, without a window.
struct Judgement {
    bool cleaned = false; // false: the reading holds a "t" and is left alone
    QString cleanedText;  // as the cleaned list shows it
    QString trimmed;      // as read for the number
    long double number = 0;
    long double value = 0; // as the numeric box holds the number
    bool compatible = false;
};

Judgement judgeReading(const QString &reading, const FormatSettings &settings);

// What the window says of a compatible reading: "Programa Uyumludur."
QString compatibleText();
