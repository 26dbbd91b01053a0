#pragma once

#include "FormatSettings.h"
#include "LineObserver.h"

#include <QByteArray>
#include <QList>
#include <QString>

struct Finding {
    QString code; // stable, for scripts: no-data, wrong-baud, upper-case-unit, ...
    QString text; // for the operator, in Turkish
};

enum class Verdict { Compatible, Partly, NotCompatible };

// What the diagnosis needs besides what came.
struct LineContext {
    FormatSettings settings;
    qint32 baud = 9600;
    QString latencyTimer; // the adapter's latency timer file, when the port is a USB adapter
};

struct Diagnosis {
    Verdict verdict = Verdict::NotCompatible;
    QList<Finding> findings;
};

// The verdict on the scale's steady output, why it is so and what to change.
Diagnosis diagnose(const LineObserver &seen, const LineContext &context);

QString verdictCode(Verdict verdict); // compatible, partly, not-compatible
QString verdictText(Verdict verdict); // for the operator
// 0 compatible, 3 partly, 1 not compatible; 2 is kept for errors.
int exitStatusOf(Verdict verdict);
// "Bayt: 324. Okuma: 18 ... Uyumlu okuma: 12 / 16."
QString summaryOf(const LineObserver &seen);

// The latency timer of a USB serial adapter behind `device` (a path, links followed), or
// empty when it is no such adapter.
QString latencyTimerOf(const QString &device);

// The rates indicators send at, most common first.
const QList<qint32> &commonRates();
