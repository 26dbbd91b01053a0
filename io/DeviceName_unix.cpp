/*
 * Links are resolved first, so a link that leads into /dev/pts/ also counts.
 */
#include "DeviceName.h"

#include <QFileInfo>

bool isPseudoTerminal(const QString &device)
{
    return QFileInfo(device).canonicalFilePath().startsWith(QStringLiteral("/dev/pts/"));
}
