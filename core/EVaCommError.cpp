/*
 * Builds error messages from system failures; the system's text is trimmed of trailing punctuation
 * before it is joined to the operation and error number.
 */
#include "EVaCommError.h"

QString trimmedSystemText(QString text)
{
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'.' || text.back() == u'\r' ||
                               text.back() == u'\n'))
        text.chop(1);
    return text;
}

EVaCommError systemError(const QString &what, int errorNumber, const QString &text)
{
    // For example, systemError("open", 2, "No such file") gives "open (2), No such file".
    return EVaCommError(what + QStringLiteral(" (") + QString::number(errorNumber) +
                        QStringLiteral("), ") + text);
}
