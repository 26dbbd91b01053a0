#pragma once

#include <QString>

#include <exception>
#include <functional>

// Exceptions never unwind through the toolkit's frames: every entry point from an event
// runs under guarded(), which hands anything thrown to the one central handler.
using ExceptionHandler = std::function<void(std::exception_ptr)>;

void setExceptionHandler(ExceptionHandler handler);
void handleException(std::exception_ptr error);
// What the error says, as a message box or a script shows it.
QString messageOf(std::exception_ptr error);

template <typename F> void guarded(F &&f) noexcept
{
    try {
        f();
    } catch (...) {
        handleException(std::current_exception());
    }
}
