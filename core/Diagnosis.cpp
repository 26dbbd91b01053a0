/*
 * Turns what a LineObserver counted, together with the port's context, into a verdict and a list
 * of findings for the operator. verdictOn decides from the steady readings once kFewestToDecide of
 * them have come; before that, it gives an early NotCompatible only when the bytes alone show why.
 * diagnose then tries every rule of one ordered table against the same Facts, drops the findings
 * that another held rule outranks, and adds a generic finding if a problem remains unexplained.
 * verdictCode, verdictText and exitStatusOf all read one shared record per verdict.
 */
#include "Diagnosis.h"

#include "Judgement.h"
#include "RateScan.h"
#include "ShownText.h"

#include <QLocale>
#include <QStringList>

namespace {

// Rounds half up in integers: 1 of 3 gives (100+1)/3 = 33, 2 of 3 gives (200+1)/3 = 67. A zero
// whole gives "0" instead of dividing.
QString percent(qint64 part, qint64 whole)
{
    return QString::number(whole == 0 ? 0 : (part * 100 + whole / 2) / whole);
}

// ASCII bytes go through withControlNames, and higher bytes become "<XX>" in upper-case hex. With
// clearBit7, 0xC1 is masked to 0x41 and reads as "A" rather than "<C1>".
QString shapeOf(const QByteArray &bytes, bool clearBit7 = false)
{
    QString out;
    for (const char ch : bytes) {
        auto c = static_cast<unsigned char>(ch);
        if (clearBit7)
            c &= 0x7f;
        out += c < 0x80 ? withControlNames(QString(QChar(c)))
                        : QStringLiteral("<%1>").arg(uint(c), 2, 16, QChar(u'0')).toUpper();
    }
    return out;
}

// The first non-zero count wins, so a line that showed both CR LF and lone LFs is described as "CR
// LF".
QString terminatorOf(const LineObserver &seen)
{
    if (seen.crLf > 0)
        return QStringLiteral("CR LF");
    if (seen.loneLf > 0)
        return QStringLiteral("yalnız LF");
    if (seen.crThenOther > 0)
        return QStringLiteral("CR ve hemen ardından başka bir bayt (ör. bir checksum baytı)");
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

bool decimalMarkInTheWay(const LineObserver &seen, const LineContext &context)
{
    // A comma in the readings only matters when the system's decimal separator is not a comma.
    return seen.withComma > 0 && context.settings.decimalSeparator != QStringLiteral(",");
}

// The rates worth trying, most common first, without the one in use.
QList<qint32> ratesToTry(qint32 inUse)
{
    // Keeps the order of commonRates and removes every copy of the rate in use.
    QList<qint32> rates = commonRates();
    rates.removeAll(inUse);
    return rates;
}

// An indicator in Modbus mode answers a master's questions; no menu setting of the program
// can read that.
bool modbus(const LineObserver &seen)
{
    // Two frames of either kind are needed; a single lookalike frame is not enough.
    return seen.modbusRtuFrames >= 2 || seen.modbusAsciiFrames >= 2;
}

bool wrongBaud(const LineObserver &seen)
{
    // More than a quarter unprintable, or more than one byte in twenty a NUL: with 100 bytes, 26
    // unprintable holds (104 > 100) and 25 does not, while 6 NULs hold (120 > 100).
    return seen.unprintable * 4 > seen.bytes || seen.nuls * 20 > seen.bytes;
}

bool sevenBitParity(const LineObserver &seen)
{
    // Needs at least 16 bytes, at least a tenth of them with bit 7 set, at least nine tenths
    // printable once bit 7 is cleared, and the observer's own parity check. With 40 bytes, 4 high
    // bytes are just enough (40 >= 40).
    return seen.bytes >= 16 && seen.highBit * 10 >= seen.bytes &&
           seen.printableAs7Bit * 10 >= seen.bytes * 9 && seen.bit7LooksLikeParity();
}

// Frames end in CR, yet most CRs complete nothing: the line hands them over with other bytes,
// never alone.
bool framesRarelyEnd(const LineObserver &seen)
{
    // Needs at least twice kFewestToDecide carriage returns, so a few early CRs cannot trigger it,
    // and fewer readings than half of them.
    return seen.lineBatches() && seen.carriageReturns >= 2 * kFewestToDecide &&
           seen.readings * 2 < seen.carriageReturns;
}

// Some bytes can already tell that no reading will ever be compatible, without waiting for
// three: a line that never completes a reading, or bytes that are not the program's text.
bool bytesTellWhy(const LineObserver &seen)
{
    // Below this many bytes nothing counts as telling, so a short listen stays Undecided rather
    // than NotCompatible.
    constexpr qint64 kBytesOfSeveralFrames = 64;
    if (seen.bytes < kBytesOfSeveralFrames)
        return false;
    return seen.readings == 0 || framesRarelyEnd(seen) || modbus(seen) || sevenBitParity(seen) ||
           wrongBaud(seen);
}

Verdict verdictOn(const LineObserver &seen)
{
    // Only steady readings count, so motion, the first reading and late-joined readings cannot
    // sway the verdict. With at least kFewestToDecide steady readings, 5 compatible of 5 gives
    // Compatible, 3 of 5 gives Partly and 0 of 5 gives NotCompatible.
    if (seen.steady >= kFewestToDecide) {
        if (seen.steadyCompatible == seen.steady)
            return Verdict::Compatible;
        return seen.steadyCompatible > 0 ? Verdict::Partly : Verdict::NotCompatible;
    }
    // Until enough steady readings have come, only bytesTellWhy can decide, and only toward
    // NotCompatible.
    return bytesTellWhy(seen) ? Verdict::NotCompatible : Verdict::Undecided;
}

} // namespace

QString decimalFigure(double value, int decimals)
{
    // Uses the Turkish locale whatever the system's own, so a decimal comma is printed: 12.5 with
    // three decimals gives "12,500".
    return QLocale(QLocale::Turkish, QLocale::Turkey).toString(value, 'f', decimals);
}

namespace {

// code is the machine-readable name, text the sentence shown to the operator, and exitStatus the
// process status: 0 compatible, 1 not compatible, 3 partly, 4 undecided.
struct VerdictWords {
    const char *code;
    const char *text;
    int exitStatus;
};

const VerdictWords &wordsOf(Verdict verdict)
{
    // Static locals, built once on the first call and then shared by all three public accessors.
    static const VerdictWords compatible{"compatible",
                                         "Uyumlu: indikatörün okumaları programa uyumlu.", 0};
    static const VerdictWords partly{
        "partly",
        "Kısmen uyumlu: okumaların bir kısmı programa uyumlu, bir kısmı değil; program bu "
        "indikatörle güvenilir çalışmaz.",
        3};
    static const VerdictWords notCompatible{
        "not-compatible", "Uyumsuz: indikatörün okumaları programa uyumlu değil.", 1};
    static const VerdictWords undecided{
        "undecided",
        "Karar verilemedi: karar için yeterli okuma gelmedi; daha uzun dinleyin ya da "
        "indikatörden okuma isteyin.",
        4};
    switch (verdict) {
    case Verdict::Compatible:
        return compatible;
    case Verdict::Partly:
        return partly;
    case Verdict::NotCompatible:
        return notCompatible;
    // Undecided breaks out of the switch and is returned after it, and so is any value outside the
    // four enumerators.
    case Verdict::Undecided:
        break;
    }
    return undecided;
}

} // namespace

QString verdictCode(Verdict verdict)
{
    return QString::fromUtf8(wordsOf(verdict).code);
}

QString verdictText(Verdict verdict)
{
    return QString::fromUtf8(wordsOf(verdict).text);
}

int exitStatusOf(Verdict verdict)
{
    return wordsOf(verdict).exitStatus;
}

QString summaryOf(const LineObserver &seen)
{
    // Each note is added only when it applies, and any reading at all adds the first-reading note.
    // For example: "Bayt: 120. Okuma: 6 (ilki ayrı; 1 tanesi tartım sürerken). Uyumlu okuma: 4 /
    // 4."
    QStringList apart;
    if (seen.readings > 0)
        apart << QStringLiteral("ilki ayrı");
    if (seen.motion > 0)
        apart << QStringLiteral("%1 tanesi tartım sürerken").arg(seen.motion);
    if (seen.joinedLate > 0)
        apart << QStringLiteral("%1 tanesi iki veri paketinin parçaları, sayılmadı")
                     .arg(seen.joinedLate);
    const QString aside =
        apart.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(apart.join(QStringLiteral("; ")));
    return QStringLiteral("Bayt: %1. Okuma: %2%3. Uyumlu okuma: %4 / %5.")
        .arg(seen.bytes)
        .arg(seen.readings)
        .arg(aside)
        .arg(seen.steadyCompatible)
        .arg(seen.steady);
}

namespace {

// Holds references to the observer and the context, so it must not outlive them; diagnose keeps it
// as a local next to its arguments.
struct Facts {
    const LineObserver &seen;
    const LineContext &context;
    Verdict verdict;

    // Something stands in the way: in the verdict, or, too early for one, in what came.
    bool problem() const
    {
        // Before a verdict, it counts as a problem when some steady reading was incompatible, or
        // when bytes came but no reading completed. After a verdict, any verdict but Compatible is
        // a problem.
        if (verdict == Verdict::Undecided)
            return seen.steady > seen.steadyCompatible || (seen.bytes > 0 && seen.readings == 0);
        return verdict != Verdict::Compatible;
    }
    QString example() const
    {
        // Empty when no reading left any number text, so the advice sentences then simply lack the
        // quoted example.
        return seen.lastNumberText.isEmpty()
                   ? QString()
                   : QStringLiteral(" (son okumanın sayı kısmı: \"%1\")").arg(seen.lastNumberText);
    }
    QString shape() const
    {
        return QStringLiteral("Son gelenler: %1").arg(shapeOf(seen.lastBytes));
    }
    QString averageChunk() const
    {
        // Divides by at least 1, so a line with no chunks gives 0 rather than a division by zero;
        // 480 bytes in 40 chunks average 12.
        return decimalFigure(double(seen.bytes) / double(std::max<qint64>(1, seen.chunks)));
    }
    // A sentence of the system's own words, or nothing.
    static QString sentence(const QString &text)
    {
        // The leading space lets the result follow a sentence directly, while an empty text adds
        // nothing at all.
        return text.isEmpty() ? QString() : QStringLiteral(" ") + text;
    }
};

// One rule of the diagnosis: when it holds, what to tell the operator, and which findings
// it makes moot (a wrong baud rate explains every letter in the way).
struct Rule {
    // Matched as text against the outranks lists and the information list in diagnose, so a rename
    // must change every place it is spelled.
    const char *code;
    // Captureless lambdas in the table convert to these plain function pointers.
    bool (*applies)(const Facts &);
    QString (*advice)(const Facts &);
    // Codes of findings this rule suppresses whenever it holds; an empty list suppresses nothing.
    QStringList outranks;
};

// The codes about what a reading contains, which line-level rules (another reader, no data,
// Modbus, parity, wrong baud) suppress as a block.
const QStringList kReadingRules = {
    QStringLiteral("upper-case-unit"), QStringLiteral("pound-unit"),
    QStringLiteral("other-unit"),      QStringLiteral("batched"),
    QStringLiteral("joined"),          QStringLiteral("lf-only"),
    QStringLiteral("no-terminator"),   QStringLiteral("letters-left"),
    QStringLiteral("punctuation"),     QStringLiteral("check-byte"),
    QStringLiteral("weight-and-tare"), QStringLiteral("empty-readings"),
    QStringLiteral("zero-in-block"),   QStringLiteral("decimal-mark"),
    QStringLiteral("negative"),        QStringLiteral("zero"),
    QStringLiteral("motion"),          QStringLiteral("first-reading"),
    QStringLiteral("too-few"),         QStringLiteral("not-a-number")};

// Common request strings, quoted in the no-data and too-few advice.
const QString kRequests = QStringLiteral(
    "\"SI\\r\\n\" (Mettler Toledo MT-SICS), \"IP\\r\\n\" (Ohaus), \"READ\\r\\n\" (Dini Argeo), "
    "\"P\", \"W\\r\\n\" ya da \"\\x05\" (ENQ)");

// Fields that an indicator's menu can turn off on some models and not on others: the honest
// advice names both ways out.
const QString kFixedFormat = QStringLiteral(
    " İndikatörün menüsünde bu alanları kapatan bir ayar yoksa (SMA, MT-SICS, SysTec gibi sabit "
    "biçimli protokoller, komut yankısı, kantar fişi), bu çıktı biçimi programı besleyemez: "
    "indikatörün seri çıkışını yalnız ağırlığı ve \"kg\" birimini gönderen sürekli gönderme ya da "
    "yazdırma moduna alın.");

// Built on the first call; its order is the order in which findings appear in the report.
const QList<Rule> &rules()
{
    static const QList<Rule> table = {
        // Whatever that program reads is gone for this one: no bytes, or readings with holes.
        {"other-reader", [](const Facts &f) { return !f.context.otherReaders.isEmpty(); },
         [](const Facts &f) {
             // Every other program found on the port is named, joined by commas.
             return QStringLiteral("%1 bu portu okuyor: indikatörün gönderdiklerinin bir kısmını "
                                   "ya da hepsini o alıyor. O programı kapatın, sonra yeniden "
                                   "dinleyin.")
                 .arg(f.context.otherReaders.join(QStringLiteral(", ")));
         },
         kReadingRules + QStringList{QStringLiteral("no-data"), QStringLiteral("wrong-baud"),
                                     QStringLiteral("seven-bit-parity")}},
        {"no-data", [](const Facts &f) { return f.seen.bytes == 0; },
         [](const Facts &) {
             // When nothing came, byte statistics mean nothing, so this rule also outranks
             // wrong-baud, seven-bit-parity and modbus.
             return QStringLiteral(
                        "Hiç veri gelmedi. Kabloyu, portun adını ve indikatörün açık olduğunu "
                        "denetleyin. Bazı indikatörler yalnız istenince gönderir: indikatörde "
                        "yazdırma (PRINT) tuşuna basın, sürekli gönderme modunu açın ya da "
                        "isteği Vezora göndersin: Vezora --check PORT --send İSTEK; yaygın "
                        "istekler: %1.")
                 .arg(kRequests);
         },
         kReadingRules + QStringList{QStringLiteral("wrong-baud"),
                                     QStringLiteral("seven-bit-parity"), QStringLiteral("modbus")}},
        // Modbus replies are binary, or hex digits that look like a long number: neither a
        // wrong rate nor a tare.
        {"modbus", [](const Facts &f) { return modbus(f.seen); },
         [](const Facts &f) {
             // RTU is named when its frame count equals or exceeds the ASCII count.
             return QStringLiteral(
                        "Gelenler Modbus %1 yanıtları: indikatörün seri portu Modbus modunda ve "
                        "yalnız bir Modbus ana cihazının sorularına yanıt veriyor; program Modbus "
                        "konuşmaz. Baud hızı doğru. İndikatörde seri portun çalışma modunu sürekli "
                        "gönderme ya da yazdırma yapın, birim \"kg\" olsun.")
                 .arg(f.seen.modbusRtuFrames >= f.seen.modbusAsciiFrames ? QStringLiteral("RTU")
                                                                         : QStringLiteral("ASCII"));
         },
         kReadingRules +
             QStringList{QStringLiteral("wrong-baud"), QStringLiteral("seven-bit-parity")}},
        {"seven-bit-parity", [](const Facts &f) { return sevenBitParity(f.seen); },
         [](const Facts &f) {
             // Even parity when at least half the bytes have even parity: 20 of 40 gives 7E1, 19
             // of 40 gives 7O1.
             const bool even = f.seen.evenParity * 2 >= f.seen.bytes;
             return QStringLiteral(
                        "Baytların yüzde %1 kadarında 8. bit bir eşlik biti gibi davranıyor: "
                        "indikatör 7 veri biti ve %2 eşlikle (%3) gönderiyor, program ise 8 veri "
                        "biti, eşliksiz, 1 stop biti (8N1) okur. Baud hızı doğru. İndikatörün "
                        "seri port ayarını 8N1 yapın. Son gelenler, 8. bit silinince: %4")
                 .arg(percent(f.seen.highBit, f.seen.bytes),
                      even ? QStringLiteral("çift") : QStringLiteral("tek"),
                      even ? QStringLiteral("7E1") : QStringLiteral("7O1"),
                      shapeOf(f.seen.lastBytes, true));
         },
         kReadingRules + QStringList{QStringLiteral("wrong-baud")}},
        // A receiver on the wrong rate turns every frame into bytes above 0x7F, and the breaks
        // it reads as NULs.
        {"wrong-baud", [](const Facts &f) { return wrongBaud(f.seen); },
         [](const Facts &f) {
             // Lists every common rate except the one in use, in the order commonRates gives them.
             QStringList rates;
             for (qint32 rate : ratesToTry(f.context.baud))
                 rates << QString::number(rate);
             return QStringLiteral(
                        "Gelen baytların yüzde %1 kadarı okunabilir karakter değil (%2 NUL). "
                        "Portun baud hızı indikatörünkinden farklı görünüyor; şimdiki %3. "
                        "Şunları deneyin: %4 (ya da Vezora --check PORT --scan), ya da "
                        "indikatörün baud hızını %3 yapın.")
                 .arg(percent(f.seen.unprintable, f.seen.bytes))
                 .arg(f.seen.nuls)
                 .arg(f.context.baud)
                 .arg(rates.join(QStringLiteral(", ")));
         },
         kReadingRules},
        // A unit the rules do not know: readings end only on a lone CR, if at all, and the
        // unit stays in the number. Some formats' "KG" is the unit letter K and the gross
        // flag G, which no setting turns into "kg".
        {"upper-case-unit",
         [](const Facts &f) { return f.problem() && f.seen.lowerKg == 0 && f.seen.upperKg > 0; },
         [](const Facts &f) {
             // Holds only when something is wrong and "KG" came but "kg" never did.
             return QStringLiteral(
                        "Birim büyük harfle \"KG\" geliyor; program okumanın bittiğini küçük "
                        "harfle \"kg\" ya da tek başına gelen bir CR ile anlar ve yalnız \"kg\" "
                        "birimini siler. İndikatörde birimi küçük harfle \"kg\" yazacak biçimde "
                        "ayarlayın. Bu biçimde \"K\" birim, \"G\" brüt işaretiyse (Rice Lake "
                        "gibi, net ağırlıkta \"KN\") hiçbir ayar onu \"kg\" yapmaz: indikatörü "
                        "\"kg\" gönderen başka bir çıktı biçimine alın. %1")
                 .arg(f.shape());
         },
         {QStringLiteral("lf-only"), QStringLiteral("no-terminator")}},
        {"pound-unit",
         [](const Facts &f) { return f.problem() && f.seen.lowerKg == 0 && f.seen.pounds > 0; },
         [](const Facts &f) {
             // Like the upper-case rule, it is silenced by any lower-case "kg" on the line.
             return QStringLiteral("Birim \"lb\" (libre); program \"kg\" bekler. İndikatörün "
                                   "birimini kilogram (kg) yapın. %1")
                 .arg(f.shape());
         },
         {QStringLiteral("lf-only"), QStringLiteral("no-terminator")}},
        {"other-unit",
         [](const Facts &f) {
             // Only for a unit that is none of "kg", "KG" and "lb", since each of those has its
             // own rule.
             const LineObserver &s = f.seen;
             return f.problem() && s.lowerKg == 0 && s.upperKg == 0 && s.pounds == 0 && s.units > 0;
         },
         [](const Facts &f) {
             return QStringLiteral(
                        "Ağırlık \"%1\" birimiyle geliyor; program yalnız \"kg\" birimini siler "
                        "ve okumanın bittiğini \"kg\" ile anlar. İndikatörün birimini kilogram "
                        "(kg) yapın.%2")
                 .arg(f.seen.unitSeen, f.example());
         },
         {}},
        // A USB adapter hands over what its timer collected; the chunk after "kg" then holds
        // the start of the next frame, and a lone CR never comes alone.
        {"batched",
         [](const Facts &f) {
             // Needs the line to deliver in batches, plus one sign that frames got mixed: joined
             // or crossed readings, CRs that rarely end a frame, or CRs with no reading at all.
             const LineObserver &s = f.seen;
             return f.problem() && s.lineBatches() &&
                    (s.joined > 0 || s.crossed > 0 || framesRarelyEnd(s) ||
                     (s.readings == 0 && s.carriageReturns > 0));
         },
         [](const Facts &f) {
             return QStringLiteral(
                        "Baytlar bilgisayara tek tek değil, toplu halde geliyor (parça başına "
                        "ortalama %1 bayt), bu yüzden okumalar birbirine karışıyor: program "
                        "okumayı kg'dan sonra gelen ilk parçayla ya da tek başına gelen bir "
                        "CR ile bitirir. USB seri çeviricinin gecikme zamanlayıcısını (latency "
                        "timer) 1 ms yapın.%2 Bir ağ köprüsü ya da çevirici satırları topluyorsa "
                        "onu bayt bayt iletecek biçimde ayarlayın.")
                 .arg(f.averageChunk(), Facts::sentence(f.context.latencyTimerAdvice));
         },
         // Cut at random places, the characters around a number are pieces of frames.
         {QStringLiteral("joined"), QStringLiteral("no-terminator"), QStringLiteral("not-a-number"),
          QStringLiteral("letters-left"), QStringLiteral("punctuation")}},
        {"joined",
         [](const Facts &f) { return f.problem() && f.seen.joined > 0; },
         [](const Facts &f) {
             // Advice depends on whether "kg" was seen: with it, the line end should follow "kg";
             // without it, each reading needs its own CR.
             const QString fix =
                 f.seen.lowerKg > 0
                     ? QStringLiteral("İndikatörün satır sonunu (CR LF) kg'dan hemen sonra "
                                      "gelecek biçimde ayarlayın.")
                     : QStringLiteral("İndikatörün her okumayı tek başına bir CR ile "
                                      "bitirmesini sağlayın.");
             return QStringLiteral(
                        "Bir okumada iki veri paketinin parçaları var%1: program okumayı "
                        "kg'dan sonra gelen ilk parçayla ya da tek başına gelen bir CR ile "
                        "bitirir. %2")
                 .arg(f.example(), fix);
         },
         {}},
        {"lf-only",
         [](const Facts &f) {
             // Unlike most reading rules, it does not ask problem(): any line with lone LFs, no
             // CR-based ending, no "kg" and no reading qualifies.
             const LineObserver &s = f.seen;
             return s.readings == 0 && s.loneLf > 0 && s.crLf == 0 && s.crThenOther == 0 &&
                    s.lowerKg == 0;
         },
         [](const Facts &f) {
             return QStringLiteral(
                        "Satırlar yalnız LF ile bitiyor ve \"kg\" yok; program okumanın bittiğini "
                        "\"kg\" ya da tek başına gelen bir CR ile anlar. İndikatörün satır "
                        "sonunu CR LF yapın ya da birimi \"kg\" gönderin. %1")
                 .arg(f.shape());
         },
         {QStringLiteral("no-terminator")}},
        {"no-terminator",
         [](const Facts &f) { return f.seen.bytes > 0 && f.seen.readings == 0; },
         [](const Facts &f) {
             // Requires bytes, so it never holds together with no-data, which would suppress it
             // anyway.
             return QStringLiteral(
                        "Veri geliyor ama hiçbir okuma tamamlanmadı: \"kg\" yok ve CR tek başına "
                        "gelmiyor. İndikatörün satır sonu: %1. İndikatörü birimi \"kg\" ile "
                        "gönderecek ya da satırı CR LF ile bitirecek biçimde ayarlayın. %2")
                 .arg(terminatorOf(f.seen), f.shape());
         },
         {}},
        {"letters-left",
         [](const Facts &f) { return f.problem() && !f.seen.statusCharacters.isEmpty(); },
         [](const Facts &f) {
             // Appends the fixed-format sentence, since some formats cannot turn these fields off.
             return QStringLiteral(
                        "Temizlikten sonra sayının yanında şu karakterler kalıyor: %1%2. Program "
                        "yalnız birimi (kg), S ve U durum harflerini, boşlukları ve \"+\", \"!\", "
                        "\"`\" işaretlerini siler. İndikatörü durum ve tür bilgisi (ST, GS, NT, "
                        "G, N, durum baytları) göndermeyecek biçimde ayarlayın.%3")
                 .arg(quotedList(f.seen.statusCharacters), f.example(), kFixedFormat);
         },
         {}},
        {"punctuation",
         [](const Facts &f) { return f.problem() && !f.seen.punctuationCharacters.isEmpty(); },
         [](const Facts &f) {
             return QStringLiteral(
                        "Sayıdan sonra şu işaretler kalıyor: %1%2; program bunları silmez ve "
                        "sayı okunamaz. İndikatörde ağırlık ile birim arasındaki ayırıcıyı "
                        "kapatın (arada boşluk olabilir ya da hiçbir şey).")
                 .arg(quotedList(f.seen.punctuationCharacters), f.example());
         },
         {}},
        {"check-byte",
         [](const Facts &f) { return f.problem() && f.seen.checkBytes > 0; },
         [](const Facts &) {
             // The advice quotes no figures, so the Facts argument is unused.
             return QStringLiteral(
                 "Her veri paketi CR'den sonra bir checksum baytıyla bitiyor; bu bayt sonraki "
                 "okumanın başına karışıyor. İndikatörde checksum baytını kapatın.");
         },
         {}},
        {"weight-and-tare",
         [](const Facts &f) { return f.problem() && f.seen.longDigitRuns > 0; },
         [](const Facts &f) {
             // longDigitRuns is what the observer counted as a digit run too long for one weight.
             return QStringLiteral(
                        "Ağırlık ve dara arada ayırıcı olmadan art arda geliyor%1; program "
                        "ikisini tek bir sayı olarak okur. İndikatörde darayı çıktıdan çıkarın.")
                 .arg(f.example());
         },
         {}},
        {"empty-readings",
         [](const Facts &f) { return f.problem() && f.seen.empty > 0; },
         [](const Facts &f) {
             // Reports how many readings were empty, as counted by the observer.
             return QStringLiteral(
                        "Okumaların %1 tanesi boş: kg'dan sonra gelen karakter (boşluk, "
                        "kararlılık işareti) okumayı bitiriyor, ardından gelen CR boş bir okuma "
                        "yapıyor; pencere her okumada uyumlu ile uyumsuz arasında gidip gelir. "
                        "İndikatörde birimden sonra gelen alanları kapatın: satır sonu birimden "
                        "hemen sonra gelsin.")
                 .arg(f.seen.empty);
         },
         {}},
        {"zero-in-block",
         [](const Facts &f) {
             // Zero readings among compatible ones point to a print block, so this rule outranks
             // the plain zero rule.
             return f.problem() && f.seen.zero > 0 && f.seen.steadyCompatible > 0;
         },
         [](const Facts &f) {
             return QStringLiteral(
                        "Okumaların %1 tanesi sıfır, ötekiler sıfırdan büyük. İndikatör bir "
                        "yazdırma bloğunda brüt, net ve darayı art arda gönderiyorsa, pencere "
                        "her bloğun son satırını, yani darayı (çoğu zaman 0) gösterir ve o an "
                        "\"%2\" yazmaz: indikatörde darayı yazdırma çıktısından çıkarın. Tartı "
                        "dinlerken boşaltıldıysa bu okumalar doğaldır.")
                 .arg(f.seen.zero)
                 .arg(compatibleText());
         },
         {QStringLiteral("zero")}},
        {"decimal-mark",
         [](const Facts &f) { return f.problem() && decimalMarkInTheWay(f.seen, f.context); },
         [](const Facts &f) {
             // The system's separator and its own advice are quoted, so the operator sees which
             // setting is in the way.
             return QStringLiteral(
                        "Program okumadaki noktayı virgüle çevirir, ama bu sistemin ondalık "
                        "ayıracı \"%1\"%2.%3")
                 .arg(f.context.settings.decimalSeparator, f.example(),
                      Facts::sentence(f.context.decimalMarkAdvice));
         },
         {QStringLiteral("zero")}},
        {"negative",
         [](const Facts &f) { return f.problem() && f.seen.negative > 0; },
         [](const Facts &f) {
             return QStringLiteral("Ağırlık eksi geliyor%1; program yalnız sıfırdan büyük "
                                   "ağırlığı uyumlu sayar. Darayı ve sıfır ayarını denetleyin.")
                 .arg(f.example());
         },
         {QStringLiteral("zero")}},
        {"zero",
         [](const Facts &f) {
             // Skipped when status characters remain, since letters-left then explains the
             // readings instead.
             return f.problem() && f.seen.zero > 0 && f.seen.statusCharacters.isEmpty();
         },
         [](const Facts &f) {
             return QStringLiteral("Okumalar sıfır%1. Tartıya bir yük koyup yeniden deneyin.")
                 .arg(f.example());
         },
         {}},
        // Early in a listen a batching line can look like late reads; by its end it cannot.
        {"joined-late",
         [](const Facts &f) { return f.seen.joinedLate > 0 && !f.seen.lineBatches(); },
         [](const Facts &f) {
             // Only on a line that does not batch; on a batching line, such readings fall under
             // batched instead.
             return QStringLiteral(
                        "%1 okuma, bu bilgisayar baytları geç okuduğu için (bilgisayar ya da "
                        "program o an meşguldü) iki veri paketinin parçalarından oluştu. Bu "
                        "indikatörün bir kusuru değil; bu okumalar karara sayılmadı.")
                 .arg(f.seen.joinedLate);
         },
         {}},
        {"wrong-weight-shown",
         [](const Facts &f) { return f.seen.joinedShownAsGood > 0; },
         [](const Facts &f) {
             // Information only: it warns about what the window showed, not about what decided the
             // verdict.
             return QStringLiteral(
                        "Dikkat: iki veri paketinin parçalarından oluşan %1 okuma pencerede "
                        "yanlış bir ağırlıkla \"%2\" olarak görünür (ör. \"%3\"); bunlar karara "
                        "uyumlu sayılmadı.")
                 .arg(f.seen.joinedShownAsGood)
                 .arg(compatibleText(), f.seen.wrongWeightExample);
         },
         {}},
        {"motion",
         [](const Facts &f) { return f.seen.motion > 0; },
         [](const Facts &f) {
             return QStringLiteral("%1 okuma indikatör tartım sürerken (hareketli: \"S D\", "
                                   "\"US\", \"?\", \"M\") geldi; karara sayılmadı.")
                 .arg(f.seen.motion);
         },
         {}},
        {"first-reading",
         [](const Facts &f) {
             // Reported only when the first reading disagrees with a decided verdict: a compatible
             // first reading under NotCompatible, or an incompatible one under Compatible.
             return f.seen.steady > 0 && f.verdict != Verdict::Undecided &&
                    f.seen.firstCompatible != (f.verdict == Verdict::Compatible);
         },
         [](const Facts &f) {
             return QStringLiteral("İlk okuma (\"%1\") ayrı değerlendirildi: port bir veri "
                                   "paketinin ortasında açılmış olabilir, karara sayılmadı.")
                 .arg(f.seen.firstReading);
         },
         {}},
        {"too-few",
         [](const Facts &f) { return f.verdict == Verdict::Undecided && f.seen.bytes > 0; },
         [](const Facts &f) {
             // Holds for every undecided listen that received bytes, whatever else also holds.
             return QStringLiteral(
                        "Karara sayılan okuma: %1; uyumlu demek için en az %2 gerekir (ilk okuma, "
                        "tartım sürerken gelenler ve geç okunup birleşenler sayılmaz). Daha uzun "
                        "dinleyin (--seconds), indikatörde yazdırma tuşuna birkaç kez basın ya da "
                        "indikatörden okuma isteyin (--send İSTEK; yaygın istekler: %3).")
                 .arg(f.seen.steady)
                 .arg(kFewestToDecide)
                 .arg(kRequests);
         },
         {}},
    };
    return table;
}

} // namespace

// The verdict is decided first, because several rules read it through Facts.
Diagnosis diagnose(const LineObserver &seen, const LineContext &context)
{
    Diagnosis result;
    result.verdict = verdictOn(seen);
    const Facts facts{seen, context, result.verdict};

    // Pointers into the static table stay valid for the rest of the program.
    QList<const Rule *> held;
    for (const Rule &rule : rules())
        if (rule.applies(facts))
            held.append(&rule);
    // Built from every held rule, including ones that are themselves outranked. If other-reader
    // and batched both hold, batched is dropped but still suppresses joined.
    QStringList moot;
    for (const Rule *rule : held)
        moot += rule->outranks;
    // The compatible or partly figure always leads the findings, ahead of any rule's advice.
    if (result.verdict == Verdict::Compatible)
        result.findings.append(
            {QStringLiteral("compatible"),
             QStringLiteral("Uyumlu okuma: %1 / %2.").arg(seen.steadyCompatible).arg(seen.steady)});
    else if (result.verdict == Verdict::Partly)
        result.findings.append({QStringLiteral("partly"),
                                QStringLiteral("Uyumlu okuma: %1 / %2; ötekilerin nedeni aşağıda.")
                                    .arg(seen.steadyCompatible)
                                    .arg(seen.steady)});
    // These codes inform but do not explain a problem, so on their own they still leave room for
    // the fallback finding.
    static const QStringList information = {
        QStringLiteral("motion"), QStringLiteral("first-reading"), QStringLiteral("joined-late"),
        QStringLiteral("wrong-weight-shown")};
    bool explained = false;
    for (const Rule *rule : held) {
        const QString code = QString::fromLatin1(rule->code);
        // Outranked findings are skipped, but they have already added their own outranks above.
        if (moot.contains(code))
            continue;
        result.findings.append({code, rule->advice(facts)});
        explained = explained || !information.contains(code);
    }
    // A problem explained by nothing but information rules gets a generic finding, so the report
    // never shows a problem without a cause.
    if (facts.problem() && !explained)
        result.findings.append(
            {QStringLiteral("not-a-number"),
             QStringLiteral("Okumalar tamamlanıyor ama sayı okunamıyor%1.").arg(facts.example())});
    return result;
}
