#include "ScaleFormats.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

QByteArray fixed(double value, int width, int decimals)
{
    return QByteArray::number(value, 'f', decimals).rightJustified(width, ' ');
}

// The unit as the indicator is set to send it, and the factor from kilograms to it.
struct Unit {
    QByteArray text;
    double factor;
};

Unit unitOf(const IndicatorSettings &s, const QByteArray &own)
{
    const QByteArray text = s.unit.value_or(own);
    return {text, text.toLower() == "lb" ? 2.20462 : text == "g" ? 1000.0 : 1.0};
}

QByteArray endOf(const IndicatorSettings &s, const QByteArray &own)
{
    return s.end.value_or(own);
}

QByteArray when(bool on, const QByteArray &field)
{
    return on ? field : QByteArray();
}

// Selleton SL-7516 indicator manual, "Communication mode": S1 "ST"/"US", S2 "GS"/"NT", sign,
// weight with its decimal point, unit "kg", CR LF, sent continuously.
QByteArray stGs(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "kg");
    return when(s.status, stable ? "ST,GS," : "US,GS,") + QByteArray(kg < 0 ? "-" : "+") +
           fixed(std::fabs(kg) * unit.factor, 7, 3) + unit.text + endOf(s, "\r\n");
}

// Dini Argeo DGT4X technical manual, "Standard string": status, gross/net, an 8-character
// weight, a comma, the unit, CR LF.
QByteArray dini(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "kg");
    return when(s.status, stable ? "ST,GS," : "US,GS,") + fixed(kg * unit.factor, 8, 3) +
           when(s.separator, ",") + unit.text + endOf(s, "\r\n");
}

// Mettler Toledo MT-SICS reference manual, response to SI: "S S" for a stable weight, "S D"
// for a dynamic one, the weight right-aligned in 10 characters, a blank, the unit, CR LF.
QByteArray mtSics(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "kg");
    return when(s.status, stable ? "S S " : "S D ") + fixed(kg * unit.factor, 10, 3) +
           when(s.separator, " ") + unit.text + endOf(s, "\r\n");
}

// Ohaus RS232 interface manual, output format: the weight right-aligned, a blank, the unit,
// a blank, "?" while unstable, CR LF.
QByteArray ohaus(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "kg");
    return fixed(kg * unit.factor, 11, 3) + when(s.separator, " ") + unit.text +
           when(s.trailer, stable ? "  " : " ?") + endOf(s, "\r\n");
}

// Rinstrum R320 manual, serial format with STX and ETX: sign, a 7-character weight, the
// unit in three characters, G/N, a status (blank, M for motion), ETX; no line end.
QByteArray rinstrum(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "kg");
    return "\x02" + QByteArray(kg < 0 ? "-" : " ") + fixed(std::fabs(kg) * unit.factor, 7, 3) +
           when(s.separator, " ") + unit.text + when(s.status, stable ? "G " : "GM") + "\x03" +
           endOf(s, "");
}

// Toledo continuous output (as in the Vector VI-200 manual, "big display continuous sending
// format"): STX, status words A, B and C, six digits of weight and six of tare without a
// decimal point, CR, then a check byte: the two's complement of the sum of the others.
QByteArray toledo(double kg, bool stable, const IndicatorSettings &s)
{
    QByteArray f = "\x02";
    if (s.status) {
        f += char(0x20 | 0x03);             // A: decimal point three places from the right
        f += char(0x20 | (stable ? 0 : 8)); // B: bit 3 set while in motion
        f += char(0x20);                    // C
    }
    const Unit unit = unitOf(s, "");
    f += QByteArray::number(qint64(std::llround(std::fabs(kg) * unit.factor * 1000)))
             .rightJustified(6, '0');
    f += when(s.tare, "000000") + unit.text + endOf(s, "\r");
    int sum = 0;
    for (const char c : f)
        sum += static_cast<unsigned char>(c) & 0x7f;
    return f + when(s.checksum, QByteArray(1, char((-sum) & 0x7f)));
}

// DIGI DS-470 manual, print method 2 without headers: gross, net and tare weights of five
// characters, each ended by CR, the block ended by LF; sent when PRINT is pressed.
QByteArray digiPrint(double kg, bool, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "");
    const QByteArray end = endOf(s, "\r");
    const QByteArray weight = fixed(kg * unit.factor, 5, 2) + unit.text + end;
    return weight + weight + when(s.tare, fixed(0, 5, 2) + unit.text + end) + "\n";
}

// Selleton SL-7515 manual, "Manual send mode" print example "ST, GS+ 5.12KG": the unit in
// capitals, sent when the operator holds UNIT.
QByteArray upperKg(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "KG");
    return when(s.status, stable ? "ST, GS" : "US, GS") + QByteArray(kg < 0 ? "-" : "+") +
           fixed(std::fabs(kg) * unit.factor, 7, 3) + unit.text + endOf(s, "\r\n");
}

// Tiger TI-02-P manual, "Auto weight format string" with the unit set to pounds: status,
// gross/net, sign (blank when positive), a 7-character weight, a comma, "lb", CR LF.
QByteArray pounds(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "lb");
    return when(s.status, stable ? "ST,GS," : "US,GS,") + QByteArray(kg < 0 ? "-" : " ") +
           fixed(std::fabs(kg) * unit.factor, 7, 3) + when(s.separator, ",") + unit.text +
           endOf(s, "\r\n");
}

// The SL-7516 line with the unit turned off and LF alone as line end, two settings indicator
// menus offer; no single manual shows this combination.
QByteArray lfOnly(double kg, bool, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "");
    return fixed(kg * unit.factor, 8, 3) + unit.text + endOf(s, "\n");
}

// The simplest continuous output of many indicators: the weight right-aligned, "kg", CR LF.
QByteArray plain(double kg, bool, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "kg");
    return fixed(kg * unit.factor, 8, 3) + unit.text + endOf(s, "\r\n");
}

// Toledo-style continuous frame without status words or check byte: STX, the weight, CR.
QByteArray stxCr(double kg, bool, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "");
    return "\x02" + fixed(kg * unit.factor, 8, 3) + unit.text + endOf(s, "\r");
}

// A frame wrapped in SOH, STX, ETX and EOT, as terminal and ticket protocols send it; the
// frame marks are a third of its bytes.
QByteArray framed(double kg, bool, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "");
    return "\x01\x02" + fixed(kg * unit.factor, 7, 3) + unit.text + "\x03\x04" + endOf(s, "\r");
}

// A laboratory balance that weighs in grams: sign, the weight with one decimal, a blank, "g".
QByteArray grams(double kg, bool stable, const IndicatorSettings &s)
{
    const Unit unit = unitOf(s, "g");
    return when(s.status && !stable, "?") + QByteArray(kg < 0 ? "-" : "+") +
           fixed(std::fabs(kg) * unit.factor, 8, unit.text == "g" ? 1 : 3) + " " + unit.text +
           endOf(s, "\r\n");
}

// Rice Lake-style stream: STX, sign, a 7-character weight, the unit letter K, the gross
// flag G (N for net), a status blank or M, CR LF. "KG" here is no unit a menu can change.
QByteArray riceLake(double kg, bool stable, const IndicatorSettings &)
{
    return "\x02" + QByteArray(kg < 0 ? "-" : " ") + fixed(std::fabs(kg), 7, 3) + "KG" +
           QByteArray(stable ? " " : "M") + "\r\n";
}

quint16 modbusCrc(const QByteArray &bytes)
{
    quint16 crc = 0xffff;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xa001) : quint16(crc >> 1);
    }
    return crc;
}

// An indicator's reply to a Modbus master reading two holding registers: the weight in
// grams as a 32-bit number. What a scale in Modbus mode sends while another master polls it.
QByteArray modbusReply(double kg)
{
    const auto grams = static_cast<qint32>(std::llround(kg * 1000));
    QByteArray pdu("\x01\x03\x04", 3);
    for (int shift = 24; shift >= 0; shift -= 8)
        pdu += char((grams >> shift) & 0xff);
    return pdu;
}

QByteArray modbusRtu(double kg, bool, const IndicatorSettings &)
{
    const QByteArray pdu = modbusReply(kg);
    const quint16 crc = modbusCrc(pdu);
    return pdu + char(crc & 0xff) + char(crc >> 8);
}

// The same reply in Modbus ASCII: ":", the bytes in hex, the LRC, CR LF.
QByteArray modbusAscii(double kg, bool, const IndicatorSettings &)
{
    const QByteArray pdu = modbusReply(kg);
    int sum = 0;
    for (const char c : pdu)
        sum += static_cast<unsigned char>(c);
    return ":" + (pdu + char((-sum) & 0xff)).toHex().toUpper() + "\r\n";
}

} // namespace

const QList<ScaleFormat> &scaleFormats()
{
    static const QList<ScaleFormat> formats = {
        {QStringLiteral("st-gs"),
         QStringLiteral("ST,GS,+  1.234kg CR LF, sürekli (Selleton SL-7516)"), 10, stGs},
        {QStringLiteral("dini"),
         QStringLiteral("ST,GS,   1.234,kg CR LF, sürekli (Dini Argeo DGT4X)"), 10, dini},
        {QStringLiteral("mt-sics"),
         QStringLiteral("S S      1.234 kg CR LF, sürekli (Mettler Toledo MT-SICS)"), 10, mtSics},
        {QStringLiteral("ohaus"), QStringLiteral("      1.234 kg ? CR LF, sürekli (Ohaus RS232)"),
         10, ohaus},
        {QStringLiteral("rinstrum"),
         QStringLiteral("STX   1.234 kgG ETX, satır sonu yok (Rinstrum R320)"), 10, rinstrum},
        {QStringLiteral("toledo"),
         QStringLiteral("STX durum ağırlık dara CR denetim baytı (Toledo sürekli çıkış)"), 10,
         toledo},
        {QStringLiteral("print"),
         QStringLiteral("brüt CR net CR dara CR LF, 3 saniyede bir basılır (DIGI DS-470)"), 1.0 / 3,
         digiPrint},
        {QStringLiteral("upper-kg"),
         QStringLiteral("ST, GS+  1.234KG CR LF, 2 saniyede bir (Selleton SL-7515)"), 0.5, upperKg},
        {QStringLiteral("lb"),
         QStringLiteral("ST,GS,  2.720,lb CR LF, sürekli (Tiger TI-02-P, libre)"), 10, pounds},
        {QStringLiteral("lf-only"), QStringLiteral("   1.234 LF, birimsiz, yalnız LF ile"), 10,
         lfOnly},
        {QStringLiteral("plain"), QStringLiteral("   1.234kg CR LF, sürekli, yalnız ağırlık"), 10,
         plain},
        {QStringLiteral("stx-cr"), QStringLiteral("STX    1.234 CR, birimsiz (Toledo tarzı)"), 10,
         stxCr},
        {QStringLiteral("framed"), QStringLiteral("SOH STX   1.234 ETX EOT CR, birimsiz"), 10,
         framed},
        {QStringLiteral("grams"), QStringLiteral("+  1234.0 g CR LF, gram (laboratuvar terazisi)"),
         10, grams},
        {QStringLiteral("rice-lake"),
         QStringLiteral("STX   1.234KG CR LF: K birim, G brüt işareti (Rice Lake tarzı, sabit)"),
         10, riceLake, true},
        {QStringLiteral("modbus-rtu"),
         QStringLiteral("Modbus RTU yanıtı, ağırlık gram olarak 32 bit (Modbus modu)"), 10,
         modbusRtu, true},
        {QStringLiteral("modbus-ascii"),
         QStringLiteral(":010304...LRC CR LF, Modbus ASCII yanıtı (Modbus modu)"), 10, modbusAscii,
         true},
    };
    return formats;
}

bool switchOff(IndicatorSettings &settings, const QString &names)
{
    for (const QString &name : names.split(u',', Qt::SkipEmptyParts)) {
        if (name == u"status")
            settings.status = false;
        else if (name == u"separator")
            settings.separator = false;
        else if (name == u"trailer")
            settings.trailer = false;
        else if (name == u"checksum")
            settings.checksum = false;
        else if (name == u"tare")
            settings.tare = false;
        else
            return false;
    }
    return true;
}

const ScaleFormat *scaleFormat(const QString &name)
{
    for (const ScaleFormat &format : scaleFormats())
        if (format.name == name)
            return &format;
    return nullptr;
}

WeightSource::WeightSource(double start, double changeEverySeconds)
    : m_start(start), m_changeEvery(changeEverySeconds)
{
}

std::pair<double, bool> WeightSource::at(double seconds) const
{
    if (m_changeEvery <= 0)
        return {m_start, true};
    const auto step = static_cast<long long>(seconds / m_changeEvery);
    const double intoStep = seconds - double(step) * m_changeEvery;
    // A new load now and then: a few hundred grams either way, never below the first weight's
    // sign, settling within half a second.
    const double offset = double((step * 7919) % 11 - 5) * 0.05;
    const double weight = step == 0 ? m_start : m_start + offset;
    return {std::round(weight * 1000) / 1000, intoStep >= 0.5 || step == 0};
}

QList<QByteArray> framesFromFile(const QByteArray &contents)
{
    // What Vezora adds to a reading: " - " and the time stamp, then its own line end. Matched
    // on the bytes (as Latin-1, one character a byte): a reading goes out exactly as it came,
    // whatever its code page.
    static const QRegularExpression stamp(
        QStringLiteral(" - \\d{1,4}[./-]\\d{1,2}[./-]\\d{1,4}( [0-9:. ]*( ?[AaPp][Mm])?)?\\r\\n$"));
    // The program's own lines, as Linux (UTF-8) and a Turkish Windows (1254) save them.
    static const QList<QByteArray> ownLines = {"Port A\xC3\xA7\xC4\xB1ld\xC4\xB1.\r\n",
                                               "Port Kapand\xC4\xB1.\r\n",
                                               "GELEN VER\xC4\xB0 YOK !\r\n",
                                               "Port A\xE7\xFDld\xFD.\r\n",
                                               "Port Kapand\xFD.\r\n",
                                               "GELEN VER\xDD YOK !\r\n"};
    QList<QByteArray> lines;
    for (qsizetype start = 0; start < contents.size();) {
        qsizetype end = contents.indexOf('\n', start);
        end = end < 0 ? contents.size() : end + 1;
        lines << contents.mid(start, end - start);
        start = end;
    }
    const auto stampIn = [](const QByteArray &line) {
        return stamp.match(QString::fromLatin1(line));
    };
    const bool saved = std::any_of(lines.cbegin(), lines.cend(), [&](const QByteArray &line) {
        return stampIn(line).hasMatch();
    });
    if (!saved)
        return lines;
    QList<QByteArray> frames;
    QByteArray reading;
    for (const QByteArray &line : lines) {
        if (reading.isEmpty() && ownLines.contains(line))
            continue;
        const QRegularExpressionMatch found = stampIn(line);
        if (!found.hasMatch()) {
            reading += line; // a reading that itself held a line break
            continue;
        }
        reading += line.left(found.capturedStart());
        if (!reading.isEmpty())
            frames << reading;
        reading.clear();
    }
    return frames;
}
