#include "CommandLine.h"

#include "DwVezoraU.h"

#include <QComboBox>

namespace {

const QString kUsage = QStringLiteral(
    "Kullanım: Vezora [--port AD] [--baud HIZ]\n"
    "Bir terazinin seri hattan gönderdiği okumaları gösterir ve tartım programına uyumlu olup\n"
    "olmadıklarını söyler.\n"
    "\n"
    "Seçenekler:\n"
    "  --port AD      port kutusuna AD yazılır (ttyUSB0, serial/by-id/..., /dev/ttyS0)\n"
    "  --baud HIZ     baud hızı kutusuna HIZ yazılır (9600, 19200, ...)\n"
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
const QStringList kToolkitFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb")};

CommandLine exitWith(int code, const QString &output)
{
    CommandLine result;
    result.action = CommandLine::Action::Exit;
    result.exitCode = code;
    result.output = output;
    return result;
}

CommandLine misuse(const QString &problem)
{
    return exitWith(2, QStringLiteral("Vezora: ") + problem +
                           QStringLiteral("\n'Vezora --help' seçenekleri gösterir.\n"));
}

} // namespace

CommandLine readCommandLine(const QStringList &arguments)
{
    CommandLine result;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"-h" || argument == u"--help")
            return exitWith(0, kUsage);
        if (argument == u"-v" || argument == u"--version")
            return exitWith(0, QStringLiteral("Vezora " VEZORA_VERSION "\n"));
        if (argument == u"--port" || argument == u"--baud") {
            if (i + 1 >= arguments.size())
                return misuse(argument + QStringLiteral(" bir değer ister"));
            (argument == u"--port" ? result.port : result.baud) = arguments.at(++i);
            continue;
        }
        const QString name = argument.startsWith(u'-')
                                 ? argument.mid(argument.startsWith(u"--") ? 2 : 1)
                                 : QString();
        if (kToolkitWithValue.contains(name)) {
            ++i;
            continue;
        }
        if (kToolkitFlags.contains(name))
            continue;
        return misuse(QStringLiteral("bilinmeyen seçenek: ") + argument);
    }
    return result;
}

void applyCommandLine(const CommandLine &commandLine, TDwVezora &window)
{
    if (commandLine.port)
        window.ComboBox1->setEditText(*commandLine.port);
    if (commandLine.baud)
        window.ComboBox2->setEditText(*commandLine.baud);
}

bool displayAvailable()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
#else
    return true;
#endif
}
