#pragma once

#include "FormatSettings.h"

#include <QString>

// The formats a suite's run works with. The default run injects Turkish formats, so every
// rule is checked with "," as the decimal mark on any machine. Runs registered with
// VEZORA_SYSTEM_FORMATS=1 inject nothing: the program reads the formats of the locale that
// LC_ALL names, as it does on a user's desktop, and the expectations below are what a user of
// that locale sees.
struct RunFormats {
    QString locale;
    QString decimal;
    QString thousands;
    QString date;  // ScaleWindow::kMoment's date as a logged time stamp
    QString stamp; // ScaleWindow::kMoment as a logged time stamp

    bool system = false;
};

// Puts this run's formats in place (again, should a test have changed them) and returns them;
// fails the running test for a locale it has no expectations for.
const RunFormats &useRunFormats();

// A number written the Turkish way ("1.234,5") in this run's separators.
QString inRunFormats(const QString &turkishNumber);

// Formats with the given separators over a locale's names and patterns.
FormatSettings formatsWith(const QString &decimal, const QString &thousands, const QLocale &locale);

// The system's description of an error, in this run's language, as the messages carry it.
QString systemText(int errorNumber);
