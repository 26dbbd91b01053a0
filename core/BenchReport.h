#pragma once

#include "ByteHistory.h"
#include "Diagnosis.h"
#include "LiveStatus.h"
#include "ReadingHistory.h"

#include <QDateTime>
#include <QString>

// What the report names besides what came on the line.
struct ReportFacts {
    QDateTime at;
    QString computer;
    QString version;
    LineState line;
};

// The report a technician sends to the software vendor or the customer, as text: when and
// where, the port and its settings, the verdict with its figures, every finding with its
// advice, the last readings and what became of them, and the last bytes in hex.
QString reportText(const ReportFacts &facts, const LineObserver &seen, const Diagnosis &diagnosis,
                   const std::deque<HeardEntry> &readings, const ByteHistory &bytes);

// What became of a reading, in a word: "uyumlu", "uyumsuz", "hareket halinde", ...
QString judgementWord(const HeardEntry &entry);
