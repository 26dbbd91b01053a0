#pragma once

#include <QLocale>
#include <QString>

// One process-wide set of number and date formats: time stamps, the number read from a
// reading and the numeric box all agree because they all ask this one object.
struct FormatSettings {
    QLocale locale; // names of months and days, AM/PM markers
    QString decimalSeparator;
    QString thousandSeparator;
    QString shortDatePattern; // QLocale pattern syntax
    QString longTimePattern;  // hours, minutes, seconds; no milliseconds, no time zone

    static FormatSettings fromLocale(const QLocale &locale);

    static const FormatSettings &current();
    static void setCurrent(const FormatSettings &settings);
    // The user's locale as the environment names it (LC_ALL, LC_NUMERIC/LC_TIME, LANG).
    static void reloadFromSystem();
};

// Drops time-zone and millisecond fields from a Qt time pattern, keeping quoted text.
QString withoutZoneAndMilliseconds(const QString &timePattern);
