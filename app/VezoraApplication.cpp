#include "VezoraApplication.h"

#include "ErrorDisplay.h"
#include "ExceptionGuard.h"

#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <csignal>

namespace {

// The layout was drawn for Tahoma's metrics; Wine's metric-compatible Tahoma stands in
// where the system has none.
void loadTahoma()
{
    if (QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        return;
    for (const char *file :
         {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        QFontDatabase::addApplicationFont(QString::fromLatin1(file));
}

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
    loadTahoma();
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
