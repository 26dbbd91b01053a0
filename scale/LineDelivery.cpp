/*
 * Models a serial line's timing. send() spaces a frame's bytes one byte time apart, starting once
 * the line is free. arrive() turns each byte into handed-over chunks according to the pace.
 * takeBefore() and nextAt() let a caller drain those chunks by time. At Usb pace, bytes gather in
 * a batch that is released at the adapter's next timer tick, or at once when a packet fills.
 */
#include "LineDelivery.h"

#include <bitset>
#include <cmath>

namespace {

// A full-speed FTDI packet holds 64 bytes, two of them the adapter's status.
constexpr qsizetype kUsbPacket = 62;

} // namespace

std::optional<Parity> parityFrom(const QString &name)
{
    const QString n = name.toUpper();
    if (n == u"8N1")
        return Parity::None8;
    if (n == u"7E1")
        return Parity::Even7;
    if (n == u"7O1")
        return Parity::Odd7;
    return std::nullopt;
}

QByteArray withParity(const QByteArray &bytes, Parity parity)
{
    if (parity == Parity::None8)
        return bytes;
    QByteArray out = bytes;
    for (char &c : out) {
        // Bit 7 becomes the parity bit over the low seven bits; for even parity it is set when
        // those hold an odd count of ones. For example, 'A' (0x41, two ones) stays 0x41 under 7E1
        // and becomes 0xC1 under 7O1.
        const auto low = static_cast<unsigned char>(c) & 0x7f;
        const bool oddOnes = std::bitset<7>(low).count() % 2 == 1;
        const bool setBit = parity == Parity::Even7 ? oddOnes : !oddOnes;
        c = char(low | (setBit ? 0x80 : 0));
    }
    return out;
}

std::optional<Pace> paceFrom(const QString &name)
{
    if (name == u"byte")
        return Pace{Pace::Byte};
    if (name == u"line")
        return Pace{Pace::Line};
    if (name == u"usb")
        return Pace{Pace::Usb};
    if (name.startsWith(u"usb=")) {
        bool ok = false;
        const double ms = name.mid(4).toDouble(&ok);
        // The FTDI latency timer takes 1 to 255 ms.
        if (ok && ms >= 1 && ms <= 255)
            return Pace{Pace::Usb, ms};
    }
    return std::nullopt;
}

// A character is ten bits on the line (start, eight data, stop), so at 9600 baud a byte takes
// about 1.04 ms.
LineDelivery::LineDelivery(Pace pace, int baud, double phase)
    : m_pace(pace), m_byteTime(10.0 / baud), m_phase(phase)
{
}

void LineDelivery::send(const QByteArray &frame, double at)
{
    double t = std::max(at, m_lineFree);
    for (const char c : frame) {
        t += m_byteTime;
        arrive(c, t);
    }
    m_lineFree = t;
    if (m_pace.kind == Pace::Line && !frame.isEmpty())
        m_ready.append({t, frame});
}

void LineDelivery::arrive(char byte, double at)
{
    switch (m_pace.kind) {
    case Pace::Byte:
        m_ready.append({at, QByteArray(1, byte)});
        return;
    case Pace::Line:
        return;
    case Pace::Usb: {
        const double latency = m_pace.latencyMs / 1000;
        // Rounds the arrival up to the adapter's next timer tick. With a 16 ms latency and phase
        // 0, a byte arriving at 0.020 s is handed over at 0.032 s.
        const double tick = m_phase + std::ceil((at - m_phase) / latency) * latency;
        if (!m_batch.isEmpty() && tick > m_batchAt)
            closeBatch();
        m_batch.append(byte);
        m_batchAt = tick;
        // A full packet goes at once, without waiting for the timer.
        if (m_batch.size() == kUsbPacket) {
            m_batchAt = at;
            closeBatch();
        }
        return;
    }
    }
}

void LineDelivery::closeBatch()
{
    m_ready.append({m_batchAt, m_batch});
    m_batch.clear();
}

QList<Chunk> LineDelivery::takeBefore(double time)
{
    if (!m_batch.isEmpty() && m_batchAt < time)
        closeBatch();
    QList<Chunk> taken;
    while (!m_ready.isEmpty() && m_ready.first().at < time)
        taken.append(m_ready.takeFirst());
    return taken;
}

std::optional<double> LineDelivery::nextAt() const
{
    if (!m_ready.isEmpty())
        return m_ready.first().at;
    if (!m_batch.isEmpty())
        return m_batchAt;
    return std::nullopt;
}
