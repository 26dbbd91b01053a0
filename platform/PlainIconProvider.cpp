/*
 * Gives file entries icons by kind alone (a root as a drive, a directory as a folder, anything
 * else as a file) and type names in the toolkit's own translated words.
 */
#include "PlainIconProvider.h"

#include <QCoreApplication>
#include <QFileInfo>

QIcon PlainIconProvider::icon(const QFileInfo &info) const
{
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

QString PlainIconProvider::type(const QFileInfo &info) const
{
    // The toolkit's own words, so that they follow its translations.
    if (info.isDir())
        return QCoreApplication::translate("QAbstractFileIconProvider", "Folder",
                                           "All other platforms");
    return QCoreApplication::translate("QAbstractFileIconProvider", "File");
}
