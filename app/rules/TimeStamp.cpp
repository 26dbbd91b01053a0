#include "TimeStamp.h"

#include "FormatSettings.h"

QString timeStamp(const QDateTime &moment, const FormatSettings &settings)
{
    const QString date = settings.locale.toString(moment.date(), settings.shortDatePattern);
    if (moment.time() == QTime(0, 0))
        return date;
    return date + u' ' + settings.locale.toString(moment.time(), settings.longTimePattern);
}
