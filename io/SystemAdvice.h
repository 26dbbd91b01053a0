#pragma once

#include "Diagnosis.h"

#include <QString>

// What the operator changes on this system for the diagnosis' advice, in the system's own
// words: where a USB adapter's latency timer is set, where the decimal mark comes from.

// The latency timer file of the USB serial adapter behind `device` (a path, links
// followed), or empty when it is no such adapter.
QString latencyTimerOf(const QString &device);

// How to set the adapter behind `device` to 1 ms.
QString latencyTimerAdvice(const QString &device);

// How to make "," the decimal mark the program reads numbers with.
QString decimalMarkAdvice();

// The other programs that hold `device` open, as "cat (PID 4242)": what they read this program
// never gets. Linux reads it from /proc (another user's programs only for root); on Windows a
// port opens for one program at a time, so there are none.
QStringList otherReadersOf(const QString &device);

// The diagnosis' context for a port opened at `baud`.
LineContext lineContextFor(const QString &device, qint32 baud);
