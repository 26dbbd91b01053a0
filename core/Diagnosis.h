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

// Undecided: too little came to say anything of the scale.
enum class Verdict { Compatible, Partly, NotCompatible, Undecided };

// Compatible takes at least this many counted readings: one or two may be luck.
constexpr qint64 kFewestToDecide = 3;

// What the diagnosis needs besides what came. The advice on the system's own settings is in
// that system's words, from the io layer; left empty, the sentence is left out.
struct LineContext {
    FormatSettings settings;
    qint32 baud = 9600;
    QString latencyTimerAdvice; // how to set this port's USB adapter to 1 ms
    QString decimalMarkAdvice;  // how to make "," the system's decimal mark
    QStringList otherReaders;   // other programs that hold the port open: "cat (PID 4242)"
};

struct Diagnosis {
    Verdict verdict = Verdict::NotCompatible;
    QList<Finding> findings;
};

// The verdict on the scale's steady output, why it is so and what to change.
Diagnosis diagnose(const LineObserver &seen, const LineContext &context);

QString verdictCode(Verdict verdict); // compatible, partly, not-compatible, undecided
QString verdictText(Verdict verdict); // for the operator
// 0 compatible, 3 partly, 1 not compatible, 4 undecided; 2 is kept for errors.
int exitStatusOf(Verdict verdict);
// "Bayt: 324. Okuma: 18 ... Uyumlu okuma: 12 / 16."
QString summaryOf(const LineObserver &seen);

// A count with the decimal comma a Turkish technician writes: "8,6".
QString decimalFigure(double value, int decimals = 1);
