/*
 * Bytes go in through take(), which records them and yields a reading once the line buffer
 * completes one; judge() then rates it and has the observer count it, and receive() runs both in
 * turn.
 */
#include "ReadingPipeline.h"

std::optional<HeardReading> ReadingPipeline::receive(const QByteArray &bytes,
                                                     const FormatSettings &settings)
{
    std::optional<QString> reading = take(bytes);
    if (!reading)
        return std::nullopt;
    HeardReading heard{std::move(*reading), {}};
    heard.judged = judge(heard.reading, settings, &heard.count);
    return heard;
}

std::optional<QString> ReadingPipeline::take(const QByteArray &bytes)
{
    m_seen.received(bytes);
    m_recent.received(bytes);
    // The decoder sees every chunk, whether or not a reading ends in it, so a character split
    // across chunks still decodes whole.
    std::optional<QString> reading = m_buffer.take(bytes, m_decoder.decode(bytes));
    if (reading)
        m_recent.readingEnded();
    return reading;
}

Judgement ReadingPipeline::judge(const QString &reading, const FormatSettings &settings,
                                 ReadingCount *count)
{
    Judgement judged = judgeReading(reading, settings);
    const ReadingCount counted = m_seen.completed(reading, judged);
    if (count)
        *count = counted;
    return judged;
}
