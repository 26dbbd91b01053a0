/*
 * Builds the plain-text report in one pass: a header with the date, computer, program version and
 * port settings, then the verdict sentence with the summary counts, then every finding's text.
 * After that come up to the last 20 readings, each with its time, its shown text, its number when
 * it has one, and a word from judgementWord. It ends with a hex dump of up to the last 256 bytes
 * from byteDump. judgementWord checks a reading's count category first and reads its cleaned and
 * compatible flags only when the reading was counted.
 */
#include "BenchReport.h"

#include "ShownText.h"

namespace {

// Caps the listed readings, so a long listen still gives a short report; with 35 readings only the
// last 20 are shown.
constexpr int kReportedReadings = 20;
constexpr qsizetype kReportedBytes = 256;

} // namespace

QString judgementWord(const HeardEntry &entry)
{
    // Every category but Counted returns a fixed phrase here; only Counted falls through to the
    // flag checks below.
    switch (entry.count) {
    case ReadingCount::First:
        return QStringLiteral("ilk okuma, sayılmadı");
    case ReadingCount::Motion:
        return QStringLiteral("hareket halinde");
    case ReadingCount::JoinedLate:
    case ReadingCount::JoinedEarly:
        return QStringLiteral("geç okunan parça, sayılmadı");
    case ReadingCount::JoinedByLine:
        return QStringLiteral("iki çerçevenin parçaları");
    case ReadingCount::Counted:
        break;
    }
    // A counted reading is called compatible or incompatible only once it was cleaned.
    if (!entry.cleaned)
        return QStringLiteral("temizlenmedi");
    return entry.compatible ? QStringLiteral("uyumlu") : QStringLiteral("uyumsuz");
}

QString reportText(const ReportFacts &facts, const LineObserver &seen, const Diagnosis &diagnosis,
                   const std::deque<HeardEntry> &readings, const ByteHistory &bytes)
{
    QString text = QStringLiteral("Vezora tanı raporu\n\n");
    text +=
        QStringLiteral("Tarih: %1\n").arg(facts.at.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    text += QStringLiteral("Bilgisayar: %1\n").arg(facts.computer);
    text += QStringLiteral("Program: Vezora %1\n").arg(facts.version);
    // The frame format is fixed text, not read from facts; an empty port name prints as "-".
    text += QStringLiteral("Port: %1\nBaud hızı: %2\nSatır ayarları: 8 veri biti, eşlik yok, 1 dur "
                           "biti (8N1)\n\n")
                .arg(facts.line.port.isEmpty() ? QStringLiteral("-") : facts.line.port)
                .arg(facts.line.baud);
    text +=
        QStringLiteral("Karar: %1\n%2\n\n").arg(verdictText(diagnosis.verdict), summaryOf(seen));
    text += QStringLiteral("Bulgular:\n");
    for (const Finding &finding : diagnosis.findings)
        text += QStringLiteral("• %1\n").arg(finding.text);
    text += QStringLiteral("\nSon okumalar:\n");
    const auto from =
        readings.size() > kReportedReadings ? readings.end() - kReportedReadings : readings.begin();
    // Equal to end only when there are no readings at all, so one placeholder line stands in for
    // the list.
    if (from == readings.end())
        text += QStringLiteral("(okuma yok)\n");
    for (auto entry = from; entry != readings.end(); ++entry) {
        text += QStringLiteral("%1  %2").arg(entry->at.toString(QStringLiteral("HH:mm:ss.zzz")),
                                             shownPart(entry->reading));
        // Only cleaned numeric readings show a figure, with three decimals in Turkish notation,
        // e.g. 12.5 as "12,500".
        if (entry->cleaned && entry->isNumber)
            text += QStringLiteral("  → %1").arg(decimalFigure(double(entry->number), 3));
        text += QStringLiteral("  (%1)\n").arg(judgementWord(*entry));
    }
    // The heading gives the smaller of the total received and 256, e.g. "Son 100 bayt" after 100
    // bytes.
    text += QStringLiteral("\nSon %1 bayt (onaltılık):\n")
                .arg(std::min(bytes.total(), qint64(kReportedBytes)));
    text += byteDump(bytes, kReportedBytes);
    return text;
}
