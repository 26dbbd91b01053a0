#include "CodePage.h"

#include <array>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace {

// 0x80 to 0x9F; the rest is Latin-1 but for the six Turkish letters below. Bytes the code
// page leaves undefined read as the C1 control of the same number, as Windows reads them.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x008E, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};

char16_t turkish(unsigned char byte)
{
    switch (byte) {
    case 0xD0:
        return 0x011E; // Ğ
    case 0xDD:
        return 0x0130; // İ
    case 0xDE:
        return 0x015E; // Ş
    case 0xF0:
        return 0x011F; // ğ
    case 0xFD:
        return 0x0131; // ı
    case 0xFE:
        return 0x015F; // ş
    default:
        return byte;
    }
}

} // namespace

CodePage systemCodePage()
{
#ifdef Q_OS_WIN
    switch (GetACP()) {
    case 65001:
        return CodePage::Utf8;
    case 1254:
        return CodePage::Windows1254;
    default:
        return CodePage::OtherAnsi;
    }
#else
    // Qt reads and writes the system's text as UTF-8 on Linux.
    return CodePage::Utf8;
#endif
}

QChar fromWindows1254(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return QChar(kHigh[byte - 0x80]);
    return QChar(turkish(byte));
}

QByteArray toWindows1254(QStringView text)
{
    static const std::array<unsigned char, 0x10000> table = [] {
        std::array<unsigned char, 0x10000> reverse{};
        for (int byte = 1; byte < 256; ++byte)
            reverse[fromWindows1254(static_cast<unsigned char>(byte)).unicode()] =
                static_cast<unsigned char>(byte);
        return reverse;
    }();
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i; // one character, one substitute
        const unsigned char byte = table[c.unicode()];
        out += c.unicode() == 0 ? '\0' : byte ? char(byte) : '?';
    }
    return out;
}
