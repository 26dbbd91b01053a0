#include "ListFile.h"

#include "TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

QString withoutTrailingStops(QString text)
{
    while (!text.isEmpty() && (text.back() == u'.' || text.back() == u' '))
        text.chop(1);
    return text;
}

[[noreturn]] void cannotCreate(const QString &path, const QString &reason)
{
    const QString message =
        QStringLiteral("Cannot create file \"%1\". %2").arg(path, withoutTrailingStops(reason));
    throw std::runtime_error(message.toStdString());
}

[[noreturn]] void writeFailed()
{
    throw std::runtime_error("Stream write error");
}

void writeAll(QFileDevice &file, const QByteArray &bytes)
{
    if (file.write(bytes) != bytes.size() || !file.flush())
        writeFailed();
}

} // namespace

void saveListFile(const QString &path, const QString &text)
{
    const QByteArray bytes = encodeForFile(text);
    const QFileInfo info(path);
    if (info.isDir())
        cannotCreate(path, QString::fromLocal8Bit(std::strerror(EISDIR)));

    if (info.exists() && !info.isFile()) {
        // A device or a pipe cannot be replaced; it is written where it stands.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            cannotCreate(path, file.errorString());
        writeAll(file, bytes);
        return;
    }

    QSaveFile file(path);
    // A folder the operator may not write to can still hold a file that may be written.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        cannotCreate(path, file.errorString());
    writeAll(file, bytes);
    if (!file.commit())
        writeFailed();
}
