/*
 * Turns the program's arguments into a CommandLine value that says whether to start the window,
 * run a check without a window, or exit at once with text and a status. readCommandLine walks the
 * arguments once and stores each value option. It tests numbers with plainNumber and range checks,
 * skips the toolkit's own options, and then decides which options may be combined. Every refusal
 * goes through misuse, which builds an Exit with status 2. applyCommandLine copies the port and
 * rate into the window's boxes and schedules the bench, and displayAvailable says whether a window
 * can be shown at all.
 */
#include "CommandLine.h"

#include "ByteEscapes.h"
#include "DwVezoraU.h"

#include <QComboBox>
#include <QTimer>

namespace {

// Printed with exit status 0 for -h or --help. Of the statuses it describes, readCommandLine
// itself only produces 0 (help, version) and 2 (misuse).
const QString kUsage = QStringLiteral(
    "Kullanım: Vezora [--port AD] [--baud HIZ] [--bench]\n"
    "         Vezora --check PORT [--baud HIZ] [--seconds N] [--readings N] [--json]\n"
    "                [--scan] [--send İSTEK [--every SANİYE]]\n"
    "Bir terazinin seri hattan gönderdiği okumaları gösterir ve tartım programına uyumlu olup\n"
    "olmadıklarını söyler.\n"
    "\n"
    "Seçenekler:\n"
    "  --port AD      port kutusuna AD yazılır (ttyUSB0, serial/by-id/..., /dev/ttyS0)\n"
    "  --baud HIZ     baud hızı kutusuna HIZ yazılır (9600, 19200, ...)\n"
    "  --bench        pencereyle birlikte tanı ve rapor penceresini de açar (Ctrl+D)\n"
    "  --check PORT   pencere açmadan PORT'u dinler, her okumayı pencerenin kurallarıyla\n"
    "                 değerlendirir, sonunda bir özet, bir sonuç ve tanı yazar. İlk okuma\n"
    "                 ayrı sayılır (port bir veri paketinin ortasında açılmış olabilir);\n"
    "                 uyumlu demek için en az 3 okuma gerekir. Çıkış durumu: okumalar\n"
    "                 uyumluysa 0, hiçbiri değilse 1, hata olursa 2, yalnız bir kısmı\n"
    "                 uyumluysa 3, karar için yeterli okuma gelmediyse 4; Ctrl+C, SIGTERM ya\n"
    "                 da SIGHUP dinlemeyi erken bitirir, rapor yine yazılır, durum 130, 143\n"
    "                 ya da 129 olur\n"
    "  --seconds N    --check ile dinleme süresi (varsayılan 5 saniye; 0.5 gibi kesirli de olur)\n"
    "  --readings N   --check ile N okuma karara sayılınca, süre dolmadan da bitirir\n"
    "  --json         --check ile sonucu betikler için JSON olarak yazar\n"
    "  --scan         --check ile 1200'den 115200'e yaygın baud hızlarını sırayla dener\n"
    "  --send İSTEK   --check ile yalnız istenince gönderen indikatöre İSTEK'i gönderir:\n"
    "                 port açılınca ve sonra --every saniyede bir; C kaçışlarıyla yazılır\n"
    "                 (\"SI\\r\\n\", \"P\", \"\\x05\"). Vezora yalnız burada porta yazar\n"
    "  --every SANİYE --send ile istekler arası süre (varsayılan 0.5)\n"
    "  -h, --help     bu yardımı gösterir\n"
    "  -v, --version  sürümü gösterir\n");

// The toolkit's options that take a value, and those that stand alone.
const QStringList kToolkitWithValue = {
    QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
    QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
    QStringLiteral("display"),         QStringLiteral("style"),
    QStringLiteral("stylesheet"),      QStringLiteral("session"),
    QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
    QStringLiteral("qwindowtitle")};
// Matched against the argument with its one or two leading dashes removed, so -reverse and
// --reverse both pass. These take no value, while each name in the list above also swallows the
// argument after it.
const QStringList kToolkitFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb")};

// The result's Action::Exit tells the caller to print output and end with code instead of starting
// anything. The port, rate, bench and check fields keep their defaults.
CommandLine exitWith(int code, const QString &output)
{
    CommandLine result;
    result.action = CommandLine::Action::Exit;
    result.exitCode = code;
    result.output = output;
    return result;
}

// Every refused command line ends here with status 2. For example, misuse("--port bir değer
// ister") yields "Vezora: --port bir değer ister" followed by the line pointing to --help.
CommandLine misuse(const QString &problem)
{
    return exitWith(2, QStringLiteral("Vezora: ") + problem +
                           QStringLiteral("\n'Vezora --help' seçenekleri gösterir.\n"));
}

// A number as a script writes it: no blank around it, no sign before it ("+9600", " 9600"
// are typos the toolkit's reading would take).
bool plainNumber(const QString &value)
{
    // Rejects "", " 9600", "9600 " and "+9600". Callers still parse the value themselves, so this
    // only narrows what their parse would have accepted.
    return !value.isEmpty() && value == value.trimmed() && !value.startsWith(u'+');
}

} // namespace

// Returns at the first problem or at -h/-v, whichever comes first. "--help --bogus" prints the
// help, while "--bogus --help" is a misuse. The rules about combining options run only after every
// argument has been read.
CommandLine readCommandLine(const QStringList &arguments)
{
    CommandLine result;
    // The value options seen so far, so that any option given twice is refused.
    QStringList given;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"-h" || argument == u"--help")
            return exitWith(0, kUsage);
        if (argument == u"-v" || argument == u"--version")
            return exitWith(0, QStringLiteral("Vezora " VEZORA_VERSION "\n"));
        if (argument == u"--port" || argument == u"--baud" || argument == u"--check" ||
            argument == u"--seconds" || argument == u"--send" || argument == u"--every" ||
            argument == u"--readings") {
            // A value option given as the last argument has nothing to take, e.g. "--baud" alone.
            if (i + 1 >= arguments.size())
                return misuse(argument + QStringLiteral(" bir değer ister"));
            // Given twice, one of the two would be dropped without a word.
            if (given.contains(argument))
                return misuse(argument + QStringLiteral(" bir kez verilir"));
            given << argument;
            // The next argument is taken as the value even if it starts with a dash, so "--port
            // --bench" sets the port to "--bench".
            const QString value = arguments.at(++i);
            if (argument == u"--port") {
                result.port = value;
            } else if (argument == u"--baud") {
                // Kept as text, because the window puts it into the rate box as typed. It is
                // parsed as a number only further down, and only when --check is given.
                result.baud = value;
            } else if (argument == u"--check") {
                // An empty name would open the device folder itself.
                if (value.trimmed().isEmpty())
                    return misuse(QStringLiteral("--check bir port adı ister"));
                result.action = CommandLine::Action::Check;
                result.check.port = value;
            } else if (argument == u"--send") {
                // Both a string bytesFromEscapes cannot read (no value) and one that yields no
                // bytes are refused, since such a request would write nothing.
                result.check.send = bytesFromEscapes(value);
                if (!result.check.send || result.check.send->isEmpty())
                    return misuse(QStringLiteral("--send boş olmayan bir istek ister; kaçışlar: "
                                                 "\\r \\n \\t \\\\ \\xHH"));
            } else if (argument == u"--every") {
                bool ok = false;
                result.check.every = value.toDouble(&ok);
                if (!ok || !plainNumber(value) ||
                    !(result.check.every >= 0.05 && result.check.every <= 3600))
                    return misuse(
                        QStringLiteral("--every 0.05 ile 3600 arasında bir saniye ister"));
            } else if (argument == u"--readings") {
                bool ok = false;
                // Capped at one billion. "0" and "-3" fail the range, and "2.5" fails toLongLong.
                result.check.readings = value.toLongLong(&ok);
                if (!ok || !plainNumber(value) || result.check.readings < 1 ||
                    result.check.readings > 1'000'000'000)
                    return misuse(
                        QStringLiteral("--readings 1 ya da daha büyük bir tam sayı ister"));
            } else {
                // The only value option left here is --seconds. It follows the same pattern as
                // --every, with a range from 0.1 s to one day (86400 s).
                bool ok = false;
                result.check.seconds = value.toDouble(&ok);
                if (!ok || !plainNumber(value) ||
                    !(result.check.seconds >= 0.1 && result.check.seconds <= 86400))
                    return misuse(
                        QStringLiteral("--seconds 0.1 ile 86400 arasında bir saniye ister"));
            }
            continue;
        }
        if (argument == u"--bench") {
            result.bench = true;
            continue;
        }
        if (argument == u"--json" || argument == u"--scan") {
            (argument == u"--json" ? result.check.json : result.check.scan) = true;
            continue;
        }
        // An argument without a dash gets an empty name, which neither toolkit list holds, so a
        // stray word is reported as an unknown option.
        const QString name = argument.startsWith(u'-')
                                 ? argument.mid(argument.startsWith(u"--") ? 2 : 1)
                                 : QString();
        if (kToolkitWithValue.contains(name)) {
            // Skips the toolkit option's value as well, e.g. "-platform xcb" consumes two
            // arguments. If the option is last, the loop simply ends.
            ++i;
            continue;
        }
        if (kToolkitFlags.contains(name))
            continue;
        return misuse(QStringLiteral("bilinmeyen seçenek: ") + argument);
    }
    // Options that only matter to the check are refused for a window run, whatever order they came
    // in.
    if (result.action != CommandLine::Action::Check &&
        (result.check.json || result.check.scan || result.check.send ||
         arguments.contains(QStringLiteral("--seconds")) ||
         arguments.contains(QStringLiteral("--every")) ||
         arguments.contains(QStringLiteral("--readings"))))
        return misuse(QStringLiteral("--seconds, --readings, --json, --scan, --send ve --every "
                                     "yalnız --check ile kullanılır"));
    // --every only paces the repeats of --send, so it is meaningless without a request.
    if (arguments.contains(QStringLiteral("--every")) && !result.check.send)
        return misuse(QStringLiteral("--every yalnız --send ile kullanılır"));
    if (result.action == CommandLine::Action::Check && result.baud) {
        // The window takes what the rate box holds as its rules say; a command line refuses
        // what it cannot read.
        bool ok = false;
        // For example, "19200" passes, "19200baud" fails toInt, "+19200" fails plainNumber, and
        // "40" is below the minimum of 50.
        result.check.baud = result.baud->toInt(&ok);
        if (!ok || !plainNumber(*result.baud) || result.check.baud < 50 ||
            result.check.baud > 4000000)
            return misuse(QStringLiteral("--baud 50 ile 4000000 arasında bir tam sayı ister"));
    }
    if (result.action == CommandLine::Action::Check && result.bench)
        return misuse(QStringLiteral("--bench pencereyle açılır; --check ile kullanılmaz"));
    // With --check the port comes from --check's own value, so a --port alongside it is refused
    // rather than one of the two being silently ignored.
    if (result.action == CommandLine::Action::Check && result.port)
        return misuse(
            QStringLiteral("--check portu kendisi alır; --port ile birlikte kullanılmaz"));
    return result;
}

// Sets only what was given; otherwise the boxes keep the defaults the window set. The text goes in
// as typed and is not matched against the listed items.
void applyCommandLine(const CommandLine &commandLine, TDwVezora &window)
{
    if (commandLine.port)
        window.ComboBox1->setEditText(*commandLine.port);
    if (commandLine.baud)
        window.ComboBox2->setEditText(*commandLine.baud);
    // Once the window is up, beside it.
    if (commandLine.bench)
        QTimer::singleShot(0, &window, &TDwVezora::showBench);
}

bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    // On Unix systems other than macOS a window needs an X or Wayland display named. An explicitly
    // chosen platform such as offscreen counts as well.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    // On other systems a display is assumed to be there.
    return true;
#endif
}
