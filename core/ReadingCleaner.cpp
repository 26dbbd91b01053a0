#include "ReadingCleaner.h"

QStringView trimmedControls(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString trimControls(const QString &text)
{
    const QStringView kept = trimmedControls(text);
    // All of it kept: the same shared text, not a copy.
    return kept.size() == text.size() ? text : kept.toString();
}

bool isLeftUncleaned(const QString &reading)
{
    return reading.contains(u't');
}

QString cleanReading(const QString &reading)
{
    // In this order, each left to right, without looking again at what it produced: first
    // CR LF, then "kg" (so "k\r\ng" loses its unit too), then the single characters. Removing
    // one of those can join a "k" and a "g", which stay: the "kg" step is over by then. The
    // single-character steps cannot affect one another, so they share one pass, and a reading
    // of megabytes costs three passes instead of nine.
    QString text = trimControls(reading);
    text.replace(QStringLiteral("\r\n"), QString());
    text.replace(QStringLiteral("kg"), QString());
    qsizetype kept = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case u'S':
        case u'U':
        case u' ':
        case u'+':
        case u'!':
        case u'`':
            continue;
        case u'.':
            text[kept++] = u',';
            continue;
        default:
            text[kept++] = c;
        }
    }
    text.truncate(kept);
    return text;
}
