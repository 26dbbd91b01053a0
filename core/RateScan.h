#pragma once

#include "Diagnosis.h"

#include <QList>

#include <optional>

// What one rate of a scan brought.
struct RateHeard {
    qint32 baud = 0;
    LineObserver seen;
};

struct ScanResult {
    std::optional<qint32> best; // the rate whose bytes read best; none when nothing came
    bool readable = false;      // whether they read as a scale's text at all
    LineObserver seen;          // what came at the best rate
    Diagnosis diagnosis;        // of it
};

// The rates indicators send at, most common first.
const QList<qint32> &commonRates();

// The rates a scan tries: the common ones, slowest first.
const QList<qint32> &scanRates();

// How much of what came reads as a scale's text: as it is, or with bit 7 cleared when that
// bit behaves as a parity bit.
double readableShare(const LineObserver &seen);

// The rate a scale sends at, from what came at each rate tried, and why its readings are as
// they are. Bytes that came at any rate are never called "no data".
ScanResult judgeScan(const QList<RateHeard> &heard, const LineContext &context);

// What a scan found, in a sentence: the rate, or that none brought readable text.
QString scanHeadline(const ScanResult &result);
