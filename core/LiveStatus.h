#pragma once

#include "Diagnosis.h"

#include <QString>

#include <optional>

// The line as the bench shows it beside what came on it.
struct LineState {
    QString port;
    qint32 baud = 0;
    bool open = false;
    std::optional<qint64> millisecondsSinceLastByte;
};

// The bench's live figures, one to a line: the port and its settings, the bytes, the
// readings, the steady and compatible ones, the verdict so far, the time since the last byte.
QString liveStatus(const LineObserver &seen, Verdict verdict, const LineState &line);
