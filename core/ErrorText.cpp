/*
 * Shapes text for the operator: messages get a closing full stop, and executable paths become a
 * title.
 */
#include "ErrorText.h"

#include <QFileInfo>

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > u'.')
        return message + u'.';
    return message;
}

QString programTitle(const QString &executablePath)
{
    QString name = QFileInfo(executablePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    // "SCALE.EXE" becomes "Scale".
    return name.left(1) + name.mid(1).toLower();
}
