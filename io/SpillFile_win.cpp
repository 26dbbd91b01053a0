/*
 * Makes the spill file as a delete-on-close file with a fresh UUID name and reads and writes it at
 * explicit offsets through OVERLAPPED structures, keeping the end in m_end as on Unix. Transfers
 * go in pieces of at most 1 GiB because the calls take a DWORD count.
 */
#include "SpillFile.h"

#include <QDir>
#include <QUuid>

#include <windows.h>

#include <algorithm>

namespace {

HANDLE handleOf(qintptr handle)
{
    return reinterpret_cast<HANDLE>(handle);
}

// Positioned reads and writes on a handle opened for plain (not overlapped) use.
OVERLAPPED at(qint64 offset)
{
    // The 64-bit offset splits into two DWORDs: 0x100000010 gives Offset 0x10 and OffsetHigh 1.
    OVERLAPPED where{};
    where.Offset = DWORD(quint64(offset) & 0xFFFFFFFFu);
    where.OffsetHigh = DWORD(quint64(offset) >> 32);
    return where;
}

} // namespace

SpillFile::~SpillFile()
{
    CloseHandle(handleOf(m_handle));
}

std::unique_ptr<SpillFile> SpillFile::create()
{
    for (const QString &folder : folders()) {
        if (folder.isEmpty() || !QDir().mkpath(folder))
            continue;
        const QString path = QDir::toNativeSeparators(folder + QStringLiteral("/vezora-list-") +
                                                      QUuid::createUuid().toString(QUuid::Id128) +
                                                      QStringLiteral(".tmp"));
        // Deleted by the system when the last handle closes, a crash's closing included.
        const HANDLE file = CreateFileW(
            reinterpret_cast<LPCWSTR>(path.utf16()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
            CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        // CREATE_NEW never reuses an existing file, and a share mode of 0 keeps any other open of
        // it out; on failure the next folder is tried.
        if (file != INVALID_HANDLE_VALUE)
            return std::unique_ptr<SpillFile>(new SpillFile(reinterpret_cast<qintptr>(file)));
    }
    return nullptr;
}

std::optional<qint64> SpillFile::append(const QByteArray &bytes)
{
    const qint64 start = m_end;
    for (qsizetype done = 0; done < bytes.size();) {
        OVERLAPPED where = at(start + done);
        DWORD written = 0;
        const DWORD size = DWORD(std::min<qsizetype>(bytes.size() - done, 1 << 30));
        // A write that reports success with 0 bytes ends the loop as a failure instead of
        // spinning.
        if (!WriteFile(handleOf(m_handle), bytes.constData() + done, size, &written, &where) ||
            written == 0)
            return std::nullopt;
        done += written;
    }
    m_end += bytes.size();
    return start;
}

std::optional<QByteArray> SpillFile::read(qint64 offset, qsizetype size) const
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype done = 0; done < size;) {
        OVERLAPPED where = at(offset + done);
        DWORD got = 0;
        const DWORD chunk = DWORD(std::min<qsizetype>(size - done, 1 << 30));
        // got is 0 at the end of the file, so a read past m_end gives none.
        if (!ReadFile(handleOf(m_handle), bytes.data() + done, chunk, &got, &where) || got == 0)
            return std::nullopt;
        done += got;
    }
    return bytes;
}
