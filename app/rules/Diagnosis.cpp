/*
 * Counts what arrives on a serial line and turns the counts into advice for the operator.
 * LineObserver::received tallies raw bytes, and it remembers the previous byte so that pairs split
 * across chunks still count. completed tallies each finished reading from its Judgement. diagnose
 * reads the tallies in a fixed order. No data, any compatible reading, a likely wrong rate or no
 * completed reading each end it early. Otherwise every problem that matches is listed, and
 * not-a-number is added when none did.
 */
#include "Diagnosis.h"

#include "FormatSettings.h"
#include "Judgement.h"
#include "ReadingCleaner.h"

#include <QRegularExpression>

#include <algorithm>

#include <QStringList>

namespace {

// lastBytes holds at most this many bytes; strayCharacters holds at most kKeptStrays distinct
// characters.
constexpr qsizetype kKeptBytes = 64;
constexpr qsizetype kKeptStrays = 16;
// The order here is the order ratesToTry offers them in.
const QList<qint32> kCommonRates = {9600, 19200, 4800, 2400, 38400, 57600, 115200, 1200};

bool printable(unsigned char c)
{
    return (c >= 0x20 && c < 0x7f) || c == '\r' || c == '\n' || c == '\t';
}

QString percent(qint64 part, qint64 whole)
{
    // Rounds half up: part 1 of 3 gives (100 + 1) / 3 = 33, and 2 of 3 gives (200 + 1) / 3 = 67. A
    // whole of zero gives 0 instead of dividing.
    return QString::number(whole == 0 ? 0 : (part * 100 + whole / 2) / whole);
}

QString shapeOf(const QByteArray &bytes)
{
    QString out;
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes below 0x80 are named as withControlNames names them; higher bytes become
        // upper-case hex, so 0xE9 shows as "<E9>".
        out += c < 0x80 ? withControlNames(QString(QChar(c)))
                        : QStringLiteral("<%1>").arg(uint(c), 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

QString terminatorOf(const LineObserver &seen)
{
    // The first kind present wins in this order, so a line that has both CR LF and lone LFs is
    // reported as CR LF.
    if (seen.crLf > 0)
        return QStringLiteral("CR LF");
    if (seen.loneLf > 0)
        return QStringLiteral("yalnız LF");
    if (seen.crThenOther > 0)
        return QStringLiteral("CR ve hemen ardından başka bir bayt (ör. bir denetim baytı)");
    if (seen.etx > 0)
        return QStringLiteral("ETX");
    return QStringLiteral("hiçbir satır sonu yok");
}

QString quotedList(const QString &characters)
{
    QStringList quoted;
    for (const QChar c : characters)
        quoted << QStringLiteral("\"%1\"").arg(withControlNames(QString(c)));
    return quoted.join(QStringLiteral(", "));
}

} // namespace

void LineObserver::received(const QByteArray &chunk)
{
    bytes += chunk.size();
    for (const char ch : chunk) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            ++nuls;
        if (!printable(c))
            ++unprintable;
        if (c == 0x03)
            ++etx;
        // m_previous survives between calls, so "k" at the end of one chunk and "g" at the start
        // of the next still count as one "kg".
        if (m_hasPrevious) {
            const char p = m_previous;
            if (p == 'k' && ch == 'g')
                ++lowerKg;
            else if (p == 'K' && (ch == 'G' || ch == 'g'))
                ++upperKg;
            else if (p == 'l' && ch == 'b')
                ++pounds;
            // A CR followed by another CR counts here as crThenOther.
            if (p == '\r')
                ch == '\n' ? ++crLf : ++crThenOther;
        }
        // An LF as the very first byte counts as lone, because no CR is known before it.
        if (ch == '\n' && (!m_hasPrevious || m_previous != '\r'))
            ++loneLf;
        m_previous = ch;
        m_hasPrevious = true;
    }
    // Only the chunk's last 64 bytes are appended before trimming. For example, 50 kept bytes plus
    // a 30-byte chunk make 80, and the last 64 of those are kept.
    lastBytes.append(chunk.right(kKeptBytes));
    lastBytes = lastBytes.right(kKeptBytes);
}

void LineObserver::completed(const QString &reading, const Judgement &judged)
{
    ++readings;
    // readings counts every completed reading, but the counters below count only cleaned ones.
    if (!judged.cleaned)
        return;
    // The start of the next frame after a line end is normal on a line read byte by byte;
    // a second weight is not.
    const qsizetype lineEnd = reading.indexOf(QStringLiteral("\r\n"));
    // Any digit at or after the first CR LF marks the reading as holding two lines, for example
    // "12kg\r\n13".
    const bool severalLines =
        lineEnd >= 0 && std::any_of(reading.cbegin() + lineEnd, reading.cend(),
                                    [](QChar c) { return c.isDigit(); });
    lastTrimmed = judged.trimmed;
    // Compatible readings return here, so negative, zero, comma and the rest count only readings
    // that were not compatible.
    if (judged.compatible) {
        ++compatible;
        return;
    }
    if (severalLines)
        ++joined;
    if (judged.value < 0)
        ++negative;
    if (judged.trimmed.contains(u','))
        ++withComma;
    bool strays = false;
    QChar lastStray;
    for (const QChar c : judged.trimmed) {
        // Digits, comma, minus and point belong to the number; every other character is stray.
        if ((c >= u'0' && c <= u'9') || c == u',' || c == u'-' || c == u'.')
            continue;
        strays = true;
        // A reading of megabytes of one character looks it up once, not once a character.
        if (c == lastStray || strayCharacters.size() >= kKeptStrays)
            continue;
        // Once the cap is reached, later strays still set strays but are no longer recorded.
        lastStray = c;
        if (!strayCharacters.contains(c))
            strayCharacters += c;
    }
    // Matches "0", "-000", "0,00" and "0.", but not "0,5" or ",0".
    static const QRegularExpression onlyZeros(QStringLiteral("^-?0+([,.]0*)?$"));
    if (!strays && onlyZeros.match(judged.trimmed).hasMatch())
        ++zero;
}

// Bytes as the operator would name them: text as it is, controls by their names.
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
            // C0 controls, DEL and 0x80 to 0x9F become hex, so ESC shows as "<1B>" and TAB as
            // "<09>". Text from 0xA0 up is kept as it is.
            if (c >= 0x20 && c != 0x7f && (c < 0x80 || c >= 0xa0))
                out += ch;
            else
                out += QStringLiteral("<%1>").arg(uint(c), 2, 16, QChar(u'0')).toUpper();
        }
    }
    return out;
}

QList<qint32> ratesToTry(qint32 inUse)
{
    QList<qint32> rates = kCommonRates;
    // A rate not in the list leaves all eight. ratesToTry(9600) gives 19200, 4800, 2400, 38400,
    // 57600, 115200, 1200.
    rates.removeAll(inUse);
    return rates;
}

QList<Finding> diagnose(const LineObserver &seen, const FormatSettings &settings, qint32 baud)
{
    QList<Finding> found;
    // With no bytes at all, this is the only finding.
    if (seen.bytes == 0) {
        found.append({QStringLiteral("no-data"),
                      QStringLiteral("Hiç veri gelmedi. Kabloyu, portun adını ve terazinin açık "
                                     "olduğunu denetleyin. Bazı teraziler yalnız istenince "
                                     "gönderir: terazide yazdırma (PRINT) tuşuna basın ya da "
                                     "sürekli gönderme kipini açın.")});
        return found;
    }
    // One compatible reading is enough for this to be the sole finding, whatever the other counts
    // say.
    if (seen.compatible > 0) {
        found.append(
            {QStringLiteral("compatible"), QStringLiteral("%1 okumanın %2 tanesi programa uyumlu.")
                                               .arg(seen.readings)
                                               .arg(seen.compatible)});
        return found;
    }
    const QString shape = QStringLiteral("Son gelenler: %1").arg(shapeOf(seen.lastBytes));
    // A receiver on the wrong rate turns every frame into bytes above 0x7F, and the breaks
    // it reads as NULs.
    if (seen.unprintable * 4 > seen.bytes || seen.nuls * 20 > seen.bytes) {
        // This is reached when more than a quarter of the bytes are unprintable, or more than one
        // in twenty are NUL. With 1000 bytes, 251 unprintable or 51 NULs qualify, and NULs count
        // as unprintable too.
        QStringList rates;
        for (qint32 rate : ratesToTry(baud))
            rates << QString::number(rate);
        found.append(
            {QStringLiteral("wrong-baud"),
             QStringLiteral("Gelen baytların yüzde %1 kadarı yazı değil (%2 NUL). Baud hızı "
                            "terazininkinden farklı görünüyor; şimdiki %3. Şunları "
                            "deneyin: %4 (ya da Vezora --check PORT --scan).")
                 .arg(percent(seen.unprintable, seen.bytes))
                 .arg(seen.nuls)
                 .arg(baud)
                 .arg(rates.join(QStringLiteral(", ")))});
        return found;
    }
    // A unit the rules do not know: readings end only on a lone CR, if at all, and the unit
    // stays in the number.
    if (seen.lowerKg == 0 && seen.upperKg > 0)
        found.append(
            {QStringLiteral("upper-case-unit"),
             QStringLiteral("Birim büyük harfle \"KG\" geliyor; program okumanın bittiğini "
                            "küçük harfle \"kg\" ya da tek başına gelen bir CR ile anlar "
                            "ve yalnız \"kg\" birimini siler. Terazinin birimini \"kg\" "
                            "yazacak biçimde ayarlayın. %1")
                 .arg(shape)});
    else if (seen.lowerKg == 0 && seen.pounds > 0)
        found.append({QStringLiteral("pound-unit"),
                      QStringLiteral("Birim \"lb\" (libre); program \"kg\" bekler. Teraziyi "
                                     "kilograma alın. %1")
                          .arg(shape)});
    // With no completed reading, a unit finding made above is returned alone. Without one, exactly
    // one of the two line-end findings is given.
    if (seen.readings == 0) {
        if (!found.isEmpty())
            return found;
        // lf-only needs lone LFs, no CR pair of either kind, and no "kg".
        if (seen.loneLf > 0 && seen.crLf == 0 && seen.crThenOther == 0 && seen.lowerKg == 0)
            found.append({QStringLiteral("lf-only"),
                          QStringLiteral("Satırlar yalnız LF ile bitiyor ve \"kg\" yok; program "
                                         "okumanın bittiğini \"kg\" ya da tek başına gelen bir CR "
                                         "ile anlar. Terazinin satır sonunu CR yapın ya da birimi "
                                         "\"kg\" gönderin. %1")
                              .arg(shape)});
        else
            found.append({QStringLiteral("no-terminator"),
                          QStringLiteral("Veri geliyor ama hiçbir okuma tamamlanmadı: \"kg\" yok "
                                         "ve CR tek başına gelmiyor. Terazinin satır sonu: %1. "
                                         "Teraziyi birimi \"kg\" ile gönderecek ya da satırı tek "
                                         "CR ile bitirecek biçimde ayarlayın. %2")
                              .arg(terminatorOf(seen), shape)});
        return found;
    }
    const QString example =
        QStringLiteral(" (son okumanın sayı kısmı: \"%1\")").arg(seen.lastTrimmed);
    // From here on, each check adds its finding independently, so several can appear together.
    if (!seen.strayCharacters.isEmpty())
        found.append(
            {QStringLiteral("letters-left"),
             QStringLiteral("Temizlikten sonra sayının yanında şu karakterler kalıyor: "
                            "%1%2. Program yalnız birimi, S ve U durum harflerini, "
                            "boşlukları ve \"+\", \"!\", \"`\" işaretlerini siler. Teraziyi "
                            "durum ve tür bilgisi (ST, GS, NT, G, N ...) göndermeyecek "
                            "biçimde ayarlayın.")
                 .arg(quotedList(seen.strayCharacters), example)});
    // A comma in the number matters only where the system's separator is something other than a
    // comma.
    if (seen.withComma > 0 && settings.decimalSeparator != QStringLiteral(","))
        found.append({QStringLiteral("decimal-mark"),
                      QStringLiteral("Program okumadaki noktayı virgüle çevirir, ama bu "
                                     "sistemin ondalık ayıracı \"%1\"%2. Bölge ayarlarında "
                                     "ondalık ayıracını virgül yapın.")
                          .arg(settings.decimalSeparator, example)});
    if (seen.negative > 0)
        found.append({QStringLiteral("negative"),
                      QStringLiteral("Ağırlık eksi geliyor%1; program yalnız sıfırdan büyük "
                                     "ağırlığı uyumlu sayar. Darayı ve sıfır ayarını denetleyin.")
                          .arg(example)});
    if (seen.joined > 0)
        found.append({QStringLiteral("joined"),
                      QStringLiteral("Bir okumada birden çok satır var%1: program okumayı "
                                     "\"kg\"den sonra gelen ilk parçayla bitirir, satırlar tek "
                                     "parça halinde geldiğinde ikisi bir okuma olur. Gerçek bir "
                                     "hatta baytlar tek tek gelir; bir çevirici ya da ağ köprüsü "
                                     "satırları topluyorsa onu bayt bayt iletecek biçimde "
                                     "ayarlayın.")
                          .arg(example)});
    // Zero is held back when stray characters, negatives or the decimal-mark case already explain
    // the readings.
    if (seen.zero > 0 && seen.strayCharacters.isEmpty() && seen.negative == 0 &&
        !(seen.withComma > 0 && settings.decimalSeparator != QStringLiteral(",")))
        found.append({QStringLiteral("zero"),
                      QStringLiteral("Okumalar sıfır%1. Kefeye bir ağırlık koyup yeniden "
                                     "deneyin.")
                          .arg(example)});
    // not-a-number appears only when no other finding was made, unit findings included.
    if (found.isEmpty())
        found.append({QStringLiteral("not-a-number"),
                      QStringLiteral("Okumalar tamamlanıyor ama sayı okunamıyor%1.").arg(example)});
    return found;
}
