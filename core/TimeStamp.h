#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

struct FormatSettings;

// Short date, a blank, long time; exactly at midnight the date alone.
QString timeStamp(const QDateTime &moment, const FormatSettings &settings);

// The local time now. Turning the system clock into local time takes a time-zone look-up,
// which a stream of readings would pay hundreds of times a second; the offset from UTC is
// looked up once a second instead (a daylight-saving change falls on a whole second).
QDateTime localNow();

// The stamps of all readings in one second are one text, made once.
class TimeStampCache {
public:
    QString operator()(const QDateTime &moment, const FormatSettings &settings);

private:
    qint64 m_second = 0;
    int m_offset = 0;
    QString m_datePattern;
    QString m_timePattern;
    QLocale m_locale;
    QString m_stamp;
};
