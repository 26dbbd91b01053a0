/*
 * Keeps one process-wide exception handler for errors caught by guarded(), and logs a warning when
 * none is installed.
 */
#include "ExceptionGuard.h"

#include <QtGlobal>

#include <stdexcept>

namespace {

ExceptionHandler &installed()
{
    // As a function-local static, the handler exists at its first use, whatever the order of
    // static initialisation.
    static ExceptionHandler handler;
    return handler;
}

} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    installed() = std::move(handler);
}

void handleException(std::exception_ptr error)
{
    if (installed()) {
        installed()(error);
        return;
    }
    // With no handler set, the error is only logged, and control returns to the caller.
    qWarning("Unhandled error: %s", qUtf8Printable(messageOf(error)));
}

QString messageOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
