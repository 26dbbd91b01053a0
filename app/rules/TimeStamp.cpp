/*
 * Builds the stamp shown after each reading: a date, plus a time unless the moment is exactly
 * midnight, and a local clock that reuses one UTC offset within each second.
 */
#include "TimeStamp.h"

#include "FormatSettings.h"

QString timeStamp(const QDateTime &moment, const FormatSettings &settings)
{
    const QString date = settings.locale.toString(moment.date(), settings.shortDatePattern);
    // Only 00:00:00.000 matches; 00:00:00.001 still gets its time.
    if (moment.time() == QTime(0, 0))
        return date;
    return date + u' ' + settings.locale.toString(moment.time(), settings.longTimePattern);
}

QDateTime localNow()
{
    // -1 matches no real second, so the first call always looks the offset up.
    static qint64 second = -1;
    static int offset = 0;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (now / 1000 != second) {
        second = now / 1000;
        offset = QDateTime::fromMSecsSinceEpoch(now).offsetFromUtc();
    }
    return QDateTime::fromMSecsSinceEpoch(now, Qt::OffsetFromUTC, offset);
}
