#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// What a saved list begins with on a UTF-8 system.
inline const QByteArray kBom = "\xEF\xBB\xBF";

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
