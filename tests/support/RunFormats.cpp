/*
 * Chooses the formats a test run works with, once per process, and puts them back into
 * FormatSettings on every call to useRunFormats. Without VEZORA_SYSTEM_FORMATS=1 the first known
 * locale is used and set directly. With it, the system locale's entry is looked up and marked as
 * system, so the program reloads its formats from the system. inRunFormats and formatsWith build
 * expected text and settings from this choice.
 */
#include "RunFormats.h"

#include "FormatSettings.h"

#include <QTest>

#include <clocale>
#include <cstring>

namespace {

const QList<RunFormats> &knownLocales()
{
    // The first entry is the default run's, so tr_TR must stay first.
    static const QList<RunFormats> known = {
        {QStringLiteral("tr_TR"), QStringLiteral(","), QStringLiteral("."),
         QStringLiteral("7.03.2026"), QStringLiteral("7.03.2026 14:05:09")},
        {QStringLiteral("en_US"), QStringLiteral("."), QStringLiteral(","),
         QStringLiteral("3/7/26"), QStringLiteral("3/7/26 2:05:09 PM")},
        {QStringLiteral("C"), QStringLiteral("."), QStringLiteral(","),
         QStringLiteral("7 Mar 2026"), QStringLiteral("7 Mar 2026 14:05:09")},
    };
    return known;
}

RunFormats forThisRun()
{
    if (qEnvironmentVariableIntValue("VEZORA_SYSTEM_FORMATS") != 1)
        return knownLocales().first();
    const QString name = QLocale::system().name();
    // Taken by value, so setting system leaves the shared table unchanged.
    for (RunFormats formats : knownLocales()) {
        if (formats.locale == name) {
            formats.system = true;
            return formats;
        }
    }
    // A locale with no entry gets empty expectations, which useRunFormats turns into a failed
    // test.
    return {name, {}, {}, {}, {}, true};
}

} // namespace

const RunFormats &useRunFormats()
{
    // Chosen once, but applied again on every call because a test may have replaced the current
    // formats.
    static const RunFormats run = forThisRun();
    if (run.system)
        FormatSettings::reloadFromSystem();
    else
        FormatSettings::setCurrent(FormatSettings::fromLocale(QLocale(run.locale)));
    if (run.decimal.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("no expectations for locale ") + run.locale),
                     __FILE__, __LINE__);
#ifndef Q_OS_WIN
    // Without the locale installed the C library stays in "C" and the run would test nothing.
    // (Windows' regional settings are the user's, whatever the C library's locale.)
    const QString cLocale = QString::fromLatin1(std::setlocale(LC_ALL, nullptr));
    // A prefix match accepts the C library's longer name, e.g. "tr_TR.UTF-8" for tr_TR.
    if (run.system && run.locale != u"C" && !cLocale.startsWith(run.locale))
        QTest::qFail(qPrintable(run.locale + QStringLiteral(" is not installed here")), __FILE__,
                     __LINE__);
#endif
    return run;
}

QString inRunFormats(const QString &turkishNumber)
{
    const RunFormats &run = useRunFormats();
    QString out;
    for (QChar c : turkishNumber)
        out += c == u'.' ? run.thousands : c == u',' ? run.decimal : QString(c);
    return out;
}

QString systemText(int errorNumber)
{
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

FormatSettings formatsWith(const QString &decimal, const QString &thousands, const QLocale &locale)
{
    FormatSettings s = FormatSettings::fromLocale(locale);
    s.decimalSeparator = decimal;
    s.thousandSeparator = thousands;
    return s;
}
