/*
 * Turns a raw scale reading into its bare figure. trimControls strips blanks and control
 * characters from both ends, then cleanReading applies each table entry in turn, deleting markers
 * and turning the decimal point into a comma. isLeftUncleaned flags any reading that still holds a
 * 't'.
 */
#include "ReadingCleaner.h"

#include <utility>

QString trimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Every code point up to 0x20 counts, so NUL, tab, CR, LF and blank are all dropped; an
    // all-blank text leaves begin equal to end and gives an empty string.
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

bool isLeftUncleaned(const QString &reading)
{
    return reading.contains(u't');
}

QString cleanReading(const QString &reading)
{
    // The order matters: "k g" must not become "kg" and vanish.
    static const std::pair<QString, QString> kReplacements[] = {
        {QStringLiteral("\r\n"), QString()}, {QStringLiteral("kg"), QString()},
        {QStringLiteral("S"), QString()},    {QStringLiteral("U"), QString()},
        {QStringLiteral(" "), QString()},    {QStringLiteral("."), QStringLiteral(",")},
        {QStringLiteral("+"), QString()},    {QStringLiteral("!"), QString()},
        {QStringLiteral("`"), QString()},
    };
    QString text = trimControls(reading);
    // For example, "+  1.234kg\r\n" trims to "+  1.234kg", then becomes "+  1.234", "+1.234",
    // "+1,234" and finally "1,234".
    for (const auto &[find, replacement] : kReplacements)
        text.replace(find, replacement);
    return text;
}
