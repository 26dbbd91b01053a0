#pragma once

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
};

// Received bytes in, completed readings with their judgement out, what came counted on the
// way: the window's rules without the window.
class ReadingPipeline {
public:
    std::optional<HeardReading> receive(const QByteArray &bytes, const FormatSettings &settings);
    const LineObserver &seen() const { return m_seen; }

private:
    LineBuffer m_buffer;
    TextDecoder m_decoder;
    LineObserver m_seen;
};
