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
    if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}

} // namespace

VezoraApplication::VezoraApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    setExceptionHandler(showErrorBox);
    loadWindowFonts();
    loadToolkitTranslations(this);
    // A save past the user's file-size limit must fail with EFBIG, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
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
