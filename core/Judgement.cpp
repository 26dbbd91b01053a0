/*
 * Runs one reading through the window's steps: clean it, trim controls, read the number, then
 * round it as the numeric box holds it.
 */
#include "Judgement.h"

#include "HeldValue.h"
#include "NumberText.h"
#include "ReadingCleaner.h"

Judgement judgeReading(const QString &reading, const FormatSettings &settings)
{
    Judgement judged;
    // A reading the cleaner leaves alone returns the default Judgement, which is neither cleaned
    // nor compatible.
    if (isLeftUncleaned(reading))
        return judged;
    judged.cleaned = true;
    judged.cleanedText = cleanReading(reading);
    judged.trimmed = trimControls(judged.cleanedText);
    judged.number = readNumber(judged.trimmed, settings);
    judged.value = valueHeldAs(judged.number, settings);
    // Only a positive held value counts, so zero, negative values and values that round to zero
    // fail.
    judged.compatible = judged.value > 0;
    return judged;
}

QString compatibleText()
{
    return QStringLiteral("Programa Uyumludur.");
}
