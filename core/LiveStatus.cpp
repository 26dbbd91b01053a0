/*
 * Builds the bench's live status text from a LineObserver's counters, the verdict so far and the
 * line's state; the motion count is added only when it is above zero.
 */
#include "LiveStatus.h"

QString liveStatus(const LineObserver &seen, Verdict verdict, const LineState &line)
{
    // The program opens every port with eight data bits, no parity, one stop bit.
    QString text = QStringLiteral("Port: %1, %2 baud, 8N1, %3\n")
                       .arg(line.port.isEmpty() ? QStringLiteral("-") : line.port)
                       .arg(line.baud)
                       .arg(line.open ? QStringLiteral("açık") : QStringLiteral("kapalı"));
    text += QStringLiteral("Gelen bayt: %1\n").arg(seen.bytes);
    text += QStringLiteral("Okuma: %1").arg(seen.readings);
    if (seen.motion > 0)
        text += QStringLiteral(" (hareket halinde %1)").arg(seen.motion);
    text += QStringLiteral("\nKararlı ve uyumlu: %1 / %2\n")
                .arg(seen.steadyCompatible)
                .arg(seen.steady);
    text += QStringLiteral("Şimdilik karar: %1\n").arg(verdictText(verdict));
    // An empty optional means no byte yet, so a note takes the place of the time; 1500 ms is
    // divided down to 1.5 before decimalFigure formats it.
    if (line.millisecondsSinceLastByte)
        text += QStringLiteral("Son bayttan beri: %1 s")
                    .arg(decimalFigure(double(*line.millisecondsSinceLastByte) / 1000));
    else
        text += QStringLiteral("Henüz bayt gelmedi.");
    return text;
}
