/*
 * Gives a file dialog its icons and type names from the current style and Qt's translations,
 * deciding only by whether an entry is a root, a folder or anything else. icon(QFileInfo) reduces
 * an entry to an IconType and passes it to icon(IconType), so every picture comes from the style's
 * standard pixmaps and none from an icon theme.
 */
#include "PlainIconProvider.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QStyle>

QIcon PlainIconProvider::icon(IconType type) const
{
    // Any type not listed, File included, keeps the plain file picture, so the returned icon is
    // never left unset.
    QStyle::StandardPixmap picture = QStyle::SP_FileIcon;
    switch (type) {
    case Computer:
        picture = QStyle::SP_ComputerIcon;
        break;
    case Desktop:
        picture = QStyle::SP_DesktopIcon;
        break;
    case Trashcan:
        picture = QStyle::SP_TrashIcon;
        break;
    case Network:
        picture = QStyle::SP_DriveNetIcon;
        break;
    case Drive:
        picture = QStyle::SP_DriveHDIcon;
        break;
    case Folder:
        picture = QStyle::SP_DirIcon;
        break;
    case File:
        break;
    }
    return QApplication::style()->standardIcon(picture);
}

QIcon PlainIconProvider::icon(const QFileInfo &info) const
{
    // A root such as / is drawn as a drive even though it is also a folder.
    if (info.isRoot())
        return icon(Drive);
    return icon(info.isDir() ? Folder : File);
}

// Only two names are ever returned: links, devices and pipes all read as File unless they are
// folders.
QString PlainIconProvider::type(const QFileInfo &info) const
{
    // The toolkit's own words, so that they follow its translations.
    if (info.isDir())
        return QCoreApplication::translate("QAbstractFileIconProvider", "Folder",
                                           "All other platforms");
    return QCoreApplication::translate("QAbstractFileIconProvider", "File");
}
