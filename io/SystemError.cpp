/*
 * Builds the two open-failure messages; when noSuchDevice is set the error number is left out of
 * the text.
 */
#include "SystemError.h"

EVaCommError cannotOpenDevice(const QString &path, int errorNumber, bool noSuchDevice)
{
    if (noSuchDevice)
        return EVaCommError(QStringLiteral("Specified device not found (") + path +
                            QStringLiteral(")."));
    return EVaCommError(QStringLiteral("Can't open specified device ") + path +
                        QStringLiteral(" (Error ") + QString::number(errorNumber) +
                        QStringLiteral(", ") + systemErrorText(errorNumber) + u')');
}
