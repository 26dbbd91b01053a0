#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the indicator puts in each character: 8 data bits and no parity, or 7 data bits and
// a parity bit. Either way a character is ten bits long, so a receiver at 8N1 reads the
// parity bit as bit 7.
enum class Parity { None8, Even7, Odd7 };
std::optional<Parity> parityFrom(const QString &name); // 8N1, 7E1, 7O1
QByteArray withParity(const QByteArray &bytes, Parity parity);

// How the receiving computer is handed what arrives: each byte as it comes (a UART on the
// motherboard), in batches as a USB adapter's latency timer flushes them, or each frame whole
// (a converter or network bridge that collects lines).
struct Pace {
    enum Kind { Byte, Usb, Line };
    Kind kind = Byte;
    double latencyMs = 16; // USB: the adapter's latency timer
};
std::optional<Pace> paceFrom(const QString &name); // byte, line, usb, usb=MS

struct Chunk {
    double at; // seconds on the scale's clock
    QByteArray bytes;
};

// Frames going out on the line at the scale's baud rate, and the chunks the computer gets
// from them, each with the moment it is handed over.
class LineDelivery {
public:
    // `phase`: where in its cycle the adapter's timer is when the scale starts, in seconds.
    LineDelivery(Pace pace, int baud, double phase = 0);

    // A frame starts at `at`, or when the line has finished the last one.
    void send(const QByteArray &frame, double at);
    // The chunks handed over before `time`; later sends never reach back before it.
    QList<Chunk> takeBefore(double time);
    // When the next chunk is handed over, if one is waiting.
    std::optional<double> nextAt() const;

private:
    void arrive(char byte, double at);
    void closeBatch();

    Pace m_pace;
    double m_byteTime;
    double m_phase;
    double m_lineFree = 0;
    QList<Chunk> m_ready;
    QByteArray m_batch; // what the adapter holds until its timer fires
    double m_batchAt = 0;
};
