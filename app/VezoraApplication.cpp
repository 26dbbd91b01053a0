#include "VezoraApplication.h"

#include "ErrorDisplay.h"
#include "ExceptionGuard.h"
#include "WindowFonts.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <csignal>
#include <cstring>

namespace {

// With no locale set (a fresh machine, a service), the C library's characters are ASCII, and
// Xlib then hands the window manager a title's UTF-8 bytes as Latin-1: "TanÄ± Raporu" in a
// taskbar. The toolkit sets the C library's locale from the environment as it starts, so
// the characters are named there; numbers and dates stay as the user has them.
int &withUtf8Characters(int &argc)
{
#ifdef Q_OS_UNIX
    const char *current = std::setlocale(LC_CTYPE, "");
    if (!current || (!std::strstr(current, "UTF-8") && !std::strstr(current, "utf8")))
        qputenv("LC_CTYPE", "C.UTF-8");
    std::setlocale(LC_CTYPE, "C");
#endif
    return argc;
}

// The toolkit's own dialogs and menus speak the user's language; the program's texts are
// Turkish whatever it is.
void loadToolkitTranslations(QCoreApplication *app)
{
    auto *translator = new QTranslator(app);
    // The system's Qt keeps them in its own folder; the Windows zip beside the program.
    for (const QString &folder :
         {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
          QCoreApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                             folder)) {
            QCoreApplication::installTranslator(translator);
            return;
        }
    }
    delete translator;
}

} // namespace

VezoraApplication::VezoraApplication(int &argc, char **argv)
    : QApplication(withUtf8Characters(argc), argv)
{
    setExceptionHandler(showErrorBox);
    loadWindowFonts();
    loadToolkitTranslations(this);
#ifdef SIGXFSZ
    // A save past the user's file-size limit must fail with EFBIG, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

VezoraApplication::~VezoraApplication()
{
    setExceptionHandler(nullptr);
}

bool VezoraApplication::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    guarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}
