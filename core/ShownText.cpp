#include "ShownText.h"

QString captionOf(const QString &text)
{
    if (text.size() <= kShownCharacters)
        return text;
    return text.left(kShownCharacters) + QChar(0x2026);
}

QString withControlNames(QStringView text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        switch (c) {
        case '\r':
            out += QStringLiteral("<CR>");
            break;
        case '\n':
            out += QStringLiteral("<LF>");
            break;
        case 0x02:
            out += QStringLiteral("<STX>");
            break;
        case 0x03:
            out += QStringLiteral("<ETX>");
            break;
        default:
            if (c >= 0x20 && c != 0x7f && (c < 0x80 || c >= 0xa0))
                out += ch;
            else
                out += QStringLiteral("<%1>").arg(uint(c), 2, 16, QChar(u'0')).toUpper();
        }
    }
    return out;
}

QString shownPart(const QString &text, qsizetype shown)
{
    const QString named = withControlNames(QStringView(text).left(shown));
    return text.size() <= shown ? named
                                : named + QStringLiteral("… (%1 karakter)").arg(text.size());
}
