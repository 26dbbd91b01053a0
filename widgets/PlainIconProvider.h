#pragma once

#include <QAbstractFileIconProvider>

// Icons and type names for a file dialog from what a file is (folder, file, link), never from
// its contents. The toolkit's own provider reads unknown files to guess their type, and a read
// of /proc/kmsg or a pipe waits for ever, holding the dialog and the window with it.
class PlainIconProvider : public QAbstractFileIconProvider {
public:
    // The style's pictures, as the toolkit's widget provider gives them: the base class asks
    // the icon theme, which a bare desktop lacks, and the dialog then scales null pixmaps.
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};
