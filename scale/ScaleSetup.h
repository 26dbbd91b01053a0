#pragma once

#include "LineDelivery.h"
#include "ScaleFormats.h"

#include <QByteArray>
#include <QList>

#include <optional>

// One simulated scale: what it sends, how often, and how its line hands the bytes over.
struct ScaleSetup {
    const ScaleFormat *format = nullptr;
    IndicatorSettings settings;
    double weight = 1.234;
    double changeEvery = 5;
    std::optional<double> framesPerSecond; // the format's own when unset
    int baud = 9600;
    Parity parity = Parity::None8;
    Pace pace;

    double rate() const { return framesPerSecond.value_or(format->framesPerSecond); }
    // The frame sent `seconds` after the scale started, as its bits go on the line.
    QByteArray frameAt(double seconds) const;
};

// What a computer gets when it opens the port at `from` (seconds after the scale started)
// at `receiverBaud` and listens until `to`: the same frames and delivery as on a line, worked
// out without a clock. `phase` places the adapter's timer.
QList<QByteArray> heardBetween(const ScaleSetup &setup, double from, double to, int receiverBaud,
                               double phase = 0);
