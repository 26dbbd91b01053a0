/*
 * Gathers the current format settings, both advice texts and the device's other readers into one
 * context for the diagnosis.
 */
#include "SystemAdvice.h"

LineContext lineContextFor(const QString &device, qint32 baud)
{
    LineContext context;
    context.settings = FormatSettings::current();
    context.baud = baud;
    context.latencyTimerAdvice = latencyTimerAdvice(device);
    context.decimalMarkAdvice = decimalMarkAdvice();
    context.otherReaders = otherReadersOf(device);
    return context;
}
