/*
 * Rebuilds the bit stream the sender puts on the wire, then walks it as a receiver at another rate
 * would: it finds a falling edge, checks the start bit at its middle, and samples eight data bits
 * and the stop bit at the receiver's bit times.
 */
#include "WrongRate.h"

#include <vector>

QByteArray receivedAt(const QByteArray &sent, int sentBaud, int receiverBaud)
{
    if (sentBaud == receiverBaud || sentBaud <= 0 || receiverBaud <= 0)
        return sent;
    // The line, bit by bit at the sender's rate, idle (1) before and after.
    std::vector<bool> line{true, true};
    for (const char ch : sent) {
        const auto c = static_cast<unsigned char>(ch);
        line.push_back(false);
        for (int bit = 0; bit < 8; ++bit)
            line.push_back((c >> bit) & 1);
        line.push_back(true);
    }
    // The trailing idle bits give the last character's samples room past the sent bits, so a
    // slower receiver can still read that character.
    line.insert(line.end(), 12, true);
    const auto levelAt = [&](double seconds) {
        const auto index = static_cast<size_t>(seconds * sentBaud);
        return index < line.size() ? bool(line[index]) : true;
    };
    const double end = double(line.size()) / sentBaud;
    const double bitTime = 1.0 / receiverBaud;
    QByteArray received;
    double t = 0;
    for (size_t i = 1; i < line.size(); ++i) {
        const double edge = double(i) / sentBaud;
        // Only a 1-to-0 edge after the previous character's stop sample can start a character.
        if (edge < t || !line[i - 1] || line[i])
            continue;
        if (edge + 9.5 * bitTime > end)
            break;
        // A start bit that is gone at its middle was a glitch.
        if (levelAt(edge + 0.5 * bitTime)) {
            t = edge + 0.5 * bitTime;
            continue;
        }
        unsigned char c = 0;
        for (int bit = 0; bit < 8; ++bit)
            if (levelAt(edge + (1.5 + bit) * bitTime))
                c |= 1u << bit;
        const bool stop = levelAt(edge + 9.5 * bitTime);
        received += stop ? char(c) : '\0';
        t = edge + 9.5 * bitTime;
    }
    return received;
}
