#include "ScaleSetup.h"

#include "WrongRate.h"

#include <cmath>

QByteArray ScaleSetup::frameAt(double seconds) const
{
    const auto [kg, stable] = WeightSource(weight, changeEvery).at(seconds);
    return withParity(format->frame(kg, stable, settings), parity);
}

QList<QByteArray> heardBetween(const ScaleSetup &setup, double from, double to, int receiverBaud,
                               double phase)
{
    LineDelivery line(setup.pace, setup.baud, phase);
    QList<QByteArray> chunks;
    const double period = 1 / setup.rate();
    for (qint64 n = 0;; ++n) {
        // An indicator sends when its conversion is done, a few milliseconds either way; a
        // perfectly regular clock would meet the adapter's timer at the same few points only.
        const double jitter = std::fmod(double(n) * 0.6180339887, 1.0) * 0.005;
        const double at = double(n) * period + jitter;
        if (at >= to)
            break;
        line.send(receivedAt(setup.frameAt(at), setup.baud, receiverBaud), at);
        for (const Chunk &chunk : line.takeBefore(std::min(to, at + period)))
            if (chunk.at >= from)
                chunks.append(chunk.bytes);
    }
    return chunks;
}
