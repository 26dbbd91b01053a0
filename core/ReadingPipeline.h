#pragma once

#include "ByteHistory.h"
#include "Diagnosis.h"
#include "Judgement.h"
#include "LineBuffer.h"
#include "TextCodec.h"

#include <QByteArray>
#include <QString>

#include <optional>

struct FormatSettings;

struct HeardReading {
    QString reading;
    Judgement judged;
    ReadingCount count = ReadingCount::Counted;
};

// Received bytes in, completed readings with their judgement out, what came counted on the
// way: the window's receive handler and the check both read the line through it.
class ReadingPipeline {
public:
    std::optional<HeardReading> receive(const QByteArray &bytes, const FormatSettings &settings);

    // The two halves of receive(), for the window, which lists a reading before judging it.
    std::optional<QString> take(const QByteArray &bytes);
    Judgement judge(const QString &reading, const FormatSettings &settings,
                    ReadingCount *count = nullptr);

    const LineObserver &seen() const { return m_seen; }
    // The last bytes, with where the rules ended readings among them.
    const ByteHistory &recentBytes() const { return m_recent; }
    // A new listen starts counting afresh; a reading cut by the close still completes.
    void clearSeen()
    {
        m_seen.clear();
        m_recent.clear();
    }

private:
    LineBuffer m_buffer;
    TextDecoder m_decoder;
    LineObserver m_seen;
    ByteHistory m_recent;
};
