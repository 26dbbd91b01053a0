#include "ReadingPipeline.h"

std::optional<HeardReading> ReadingPipeline::receive(const QByteArray &bytes,
                                                     const FormatSettings &settings)
{
    m_seen.received(bytes);
    std::optional<QString> reading = m_buffer.take(bytes, m_decoder.decode(bytes));
    if (!reading)
        return std::nullopt;
    HeardReading heard{std::move(*reading), {}};
    heard.judged = judgeReading(heard.reading, settings);
    m_seen.completed(heard.reading, heard.judged);
    return heard;
}
