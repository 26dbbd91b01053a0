#include "ExceptionGuard.h"

#include <QtGlobal>

#include <stdexcept>

namespace {

ExceptionHandler &installed()
{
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
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        qWarning("Unhandled error: %s", e.what());
    } catch (...) {
        qWarning("Unhandled error");
    }
}
