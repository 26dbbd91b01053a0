/*
 * Prepares reading text for display: captionOf cuts long text and marks the cut with an ellipsis,
 * withControlNames spells out non-printing characters, and shownPart names a cut prefix and adds
 * the full length.
 */
#include "ShownText.h"

#include <array>

QString captionOf(const QString &text)
{
    if (text.size() <= kShownCharacters)
        return text;
    return text.left(kShownCharacters) + QChar(0x2026);
}

QString controlName(unsigned char byte)
{
    // Indexed by the byte's value, so the entries cover 0 to 31; DEL is handled apart below.
    static const std::array<const char *, 32> kNames = {
        "NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS",   "TAB", "LF",
        "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "XON", "DC2", "XOFF", "DC4", "NAK",
        "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",   "US"};
    if (byte < kNames.size())
        return QString::fromLatin1(kNames[byte]);
    if (byte == 0x7F)
        return QStringLiteral("DEL");
    return {};
}

QString withControlNames(QStringView text)
{
    QString out;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        // Only CR, LF, STX and ETX get names here; other controls, DEL and 0x80 to 0x9F become a
        // two-digit upper-case hex code, such as 0x1B giving <1B>.
        if (c == u'\r' || c == u'\n' || c == 0x02 || c == 0x03)
            out += u'<' + controlName(uchar(c)) + u'>';
        else if (c >= 0x20 && c != 0x7f && (c < 0x80 || c >= 0xa0))
            out += ch;
        else
            out += QStringLiteral("<%1>").arg(uint(c), 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

QString shownPart(const QString &text, qsizetype shown)
{
    // Only the first `shown` characters are named, so a megabyte reading costs no more than a
    // short one.
    const QString named = withControlNames(QStringView(text).left(shown));
    return text.size() <= shown ? named
                                : named + QStringLiteral("… (%1 karakter)").arg(text.size());
}
