#include "SpillFile.h"

#include <QDir>
#include <QStandardPaths>

QStringList SpillFile::folders()
{
    // The cache folder is on disk; the temporary folder is often memory (tmpfs), which is
    // what the file is there to spare.
    return {QStandardPaths::writableLocation(QStandardPaths::CacheLocation), QDir::tempPath()};
}
