#pragma once

#include <QDateTime>
#include <QString>

struct FormatSettings;

// Short date, a blank, long time; exactly at midnight the date alone.
QString timeStamp(const QDateTime &moment, const FormatSettings &settings);

// The local time now. Turning the system clock into local time takes a time-zone look-up,
// which a stream of readings would pay hundreds of times a second; the offset from UTC is
// looked up once a second instead (a daylight-saving change falls on a whole second).
QDateTime localNow();
