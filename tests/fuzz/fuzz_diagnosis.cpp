// Any bytes, cut into chunks at random, through the reading pipeline and the diagnosis: the
// counts add up (the first reading apart, then those in motion, those a late read joined and
// the counted ones), the verdict agrees with them, there is always something to tell the
// operator, and nothing it quotes of a reading is longer than a sentence can hold.
#include "Chunks.h"
#include "Diagnosis.h"
#include "FormatSettings.h"
#include "ReadingPipeline.h"

#include <QByteArray>
#include <QLocale>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const FormatSettings comma =
        FormatSettings::fromLocale(QLocale(QLocale::Turkish, QLocale::Turkey));
    ReadingPipeline pipeline;
    QByteArray stream;
    if (!forEachChunk(data, size, 24, stream,
                      [&](const QByteArray &chunk) { pipeline.receive(chunk, comma); }))
        return 0;
    const LineObserver &seen = pipeline.seen();
    if (seen.bytes != stream.size() ||
        seen.readings != (seen.readings > 0) + seen.motion + seen.joinedLate + seen.steady ||
        seen.steadyCompatible > seen.steady)
        std::abort();
    const Diagnosis diagnosis = diagnose(seen, {comma, 9600, QString(), QString()});
    const bool all = seen.steady >= kFewestToDecide && seen.steadyCompatible == seen.steady;
    const bool none = seen.steady >= kFewestToDecide && seen.steadyCompatible == 0;
    if (diagnosis.findings.isEmpty() || (diagnosis.verdict == Verdict::Compatible) != all ||
        (diagnosis.verdict == Verdict::Undecided && none) ||
        (diagnosis.verdict == Verdict::Undecided) != (seen.steady < kFewestToDecide &&
                                                      diagnosis.verdict != Verdict::NotCompatible))
        std::abort();
    for (const Finding &finding : diagnosis.findings)
        if (finding.code.isEmpty() || finding.text.size() > 2000)
            std::abort();
    return 0;
}
