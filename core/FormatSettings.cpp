/*
 * Holds the process-wide number and date formats. current() builds them from the system locale on
 * its first call, and setCurrent() or reloadFromSystem() replace them. Time patterns lose their
 * millisecond and zone fields before they are stored.
 */
#include "FormatSettings.h"

#include <optional>

namespace {

std::optional<FormatSettings> &storage()
{
    static std::optional<FormatSettings> settings;
    return settings;
}

bool isSeparatorBefore(QChar c)
{
    return c == u'.' || c == u',' || c == u' ';
}

} // namespace

QString withoutZoneAndMilliseconds(const QString &timePattern)
{
    QString out;
    bool quoted = false;
    // For example, "HH:mm:ss.zzz t" becomes "HH:mm:ss": each field's run is skipped, and the "."
    // or " " before it is chopped.
    for (qsizetype i = 0; i < timePattern.size(); ++i) {
        const QChar c = timePattern.at(i);
        // A quote toggles literal mode and is copied, so a t or z inside quotes is kept.
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted || (c != u't' && c != u'z')) {
            out += c;
            continue;
        }
        // A run such as "zzz" is skipped as a single field.
        while (i + 1 < timePattern.size() && timePattern.at(i + 1) == c)
            ++i;
        // "ss.zzz" and "ss t" leave their separator behind otherwise.
        while (!out.isEmpty() && isSeparatorBefore(out.back()))
            out.chop(1);
    }
    return out.trimmed();
}

FormatSettings FormatSettings::fromLocale(const QLocale &locale)
{
    FormatSettings s;
    s.locale = locale;
    s.decimalSeparator = locale.decimalPoint();
    s.thousandSeparator = locale.groupSeparator();
    s.shortDatePattern = locale.dateFormat(QLocale::ShortFormat);
    s.longTimePattern = withoutZoneAndMilliseconds(locale.timeFormat(QLocale::LongFormat));
    return s;
}

const FormatSettings &FormatSettings::current()
{
    auto &settings = storage();
    // Only the first call reads the system locale; a later change to the system is seen only after
    // reloadFromSystem().
    if (!settings)
        settings = fromLocale(QLocale::system());
    return *settings;
}

void FormatSettings::setCurrent(const FormatSettings &settings)
{
    storage() = settings;
}

void FormatSettings::reloadFromSystem()
{
    storage() = fromLocale(QLocale::system());
}
