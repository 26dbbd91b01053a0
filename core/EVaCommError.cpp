#include "EVaCommError.h"

#include <cstring>

QString systemErrorText(int errorNumber)
{
    QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'.' || text.back() == u'\r' ||
                               text.back() == u'\n'))
        text.chop(1);
    return text;
}

EVaCommError systemError(const QString &what, int errorNumber)
{
    return EVaCommError(what + QStringLiteral(" (") + QString::number(errorNumber) +
                        QStringLiteral("), ") + systemErrorText(errorNumber));
}
