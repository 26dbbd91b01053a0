// The cleaner against the nine replacements made one after another, as the rule states them.
#include "ReadingCleaner.h"

#include <cstdint>
#include <cstdlib>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reading =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    // Order matters: "kg" is removed before the blanks, so "k g" becomes "kg" and stays, while
    // "kg" anywhere is removed.
    static const std::pair<QString, QString> steps[] = {
        {QStringLiteral("\r\n"), QString()}, {QStringLiteral("kg"), QString()},
        {QStringLiteral("S"), QString()},    {QStringLiteral("U"), QString()},
        {QStringLiteral(" "), QString()},    {QStringLiteral("."), QStringLiteral(",")},
        {QStringLiteral("+"), QString()},    {QStringLiteral("!"), QString()},
        {QStringLiteral("`"), QString()},
    };
    // Controls are trimmed first, then each replacement runs over the whole text in turn.
    QString expected = trimControls(reading);
    for (const auto &[find, with] : steps)
        expected.replace(find, with);
    // Any difference aborts, which the fuzzer reports as a crash.
    if (cleanReading(reading) != expected)
        std::abort();
    return 0;
}
