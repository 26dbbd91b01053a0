/*
 * Puts holdOrEnd in place of Qt's message handler for as long as the object lives. Non-fatal
 * messages are kept in a function-local static list. A fatal one prints the display line and exits
 * with status 1. The destructor restores the previous handler and then replays the kept messages.
 */
#include "StartupMessages.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

QList<QString> &held()
{
    static QList<QString> messages;
    return messages;
}

void holdOrEnd(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtFatalMsg) {
        held().append(message);
        return;
    }
    const QString display = qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty()
                                ? qEnvironmentVariable("DISPLAY")
                                : qEnvironmentVariable("WAYLAND_DISPLAY");
    std::fputs(unreachableDisplayMessage(display).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // _Exit runs no atexit handlers and no static destructors, so nothing of the half-built
    // toolkit runs after this line.
    std::_Exit(1);
}

} // namespace

QString unreachableDisplayMessage(const QString &display)
{
    return QStringLiteral("Vezora: %1 ekranına bağlanılamadı, pencere gösterilemiyor "
                          "(DISPLAY değişkenini ve X yetkisini denetleyin).\n")
        .arg(display.isEmpty() ? QStringLiteral("?") : display);
}

StartupMessages::StartupMessages() : m_previous(qInstallMessageHandler(holdOrEnd))
{
}

StartupMessages::~StartupMessages()
{
    qInstallMessageHandler(m_previous);
    // The list is swapped out empty before replay. The previous handler is back by then, so these
    // qWarning calls reach it instead of the list.
    for (const QString &message : std::exchange(held(), {}))
        qWarning("%s", qPrintable(message));
}
