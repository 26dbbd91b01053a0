#pragma once

#include <QDateTime>
#include <QString>

struct FormatSettings;

// Short date, a blank, long time; exactly at midnight the date alone.
QString timeStamp(const QDateTime &moment, const FormatSettings &settings);
