#include "VezoraApplication.h"

#include "ErrorDisplay.h"
#include "ExceptionGuard.h"
#include "WindowFonts.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

namespace {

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

VezoraApplication::VezoraApplication(int &argc, char **argv) : QApplication(argc, argv)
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
