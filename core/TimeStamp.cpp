/*
 * Formats moments as stamps in the user's date and time patterns and gives the current local time;
 * localNow reuses the UTC offset within a second, and TimeStampCache reuses the last stamp while
 * second, offset, patterns and locale stay the same.
 */
#include "TimeStamp.h"

#include "FormatSettings.h"

QString timeStamp(const QDateTime &moment, const FormatSettings &settings)
{
    const QString date = settings.locale.toString(moment.date(), settings.shortDatePattern);
    if (moment.time() == QTime(0, 0))
        return date;
    return date + u' ' + settings.locale.toString(moment.time(), settings.longTimePattern);
}

QDateTime localNow()
{
    // These statics persist across calls, so the offset is looked up again only when the whole
    // second changes.
    static qint64 second = -1;
    static int offset = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / 1000 != second) {
        second = now / 1000;
        offset = QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc();
    }
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, offset);
}

QString TimeStampCache::operator()(const QDateTime &moment, const FormatSettings &settings)
{
    // Midnight to the millisecond is stamped differently from the rest of its second.
    if (moment.time() == QTime(0, 0))
        return timeStamp(moment, settings);
    const qint64 ms = moment.toMSecsSinceEpoch();
    // Floors for moments before the epoch: -1500 ms gives second -2, since ms / 1000 truncates to
    // -1 and ms % 1000 is -500.
    const qint64 second = ms / 1000 - (ms % 1000 < 0 ? 1 : 0);
    const int offset = moment.offsetFromUtc();
    if (m_stamp.isNull() || second != m_second || offset != m_offset ||
        settings.shortDatePattern != m_datePattern || settings.longTimePattern != m_timePattern ||
        settings.locale != m_locale) {
        m_stamp = timeStamp(moment, settings);
        m_second = second;
        m_offset = offset;
        m_datePattern = settings.shortDatePattern;
        m_timePattern = settings.longTimePattern;
        m_locale = settings.locale;
    }
    return m_stamp;
}
