#pragma once

#include <QByteArray>

// What a receiver set to another rate reads from bytes sent at the scale's rate: the frames
// (a start bit, eight data bits, a stop bit) sampled at the receiver's bit times. A stop bit
// read as 0 is a framing error, which the Linux serial driver passes on as a NUL.
QByteArray receivedAt(const QByteArray &sent, int sentBaud, int receiverBaud);
