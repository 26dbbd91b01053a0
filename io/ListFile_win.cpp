#include "ListFile.h"

#include "ListFileBlocks.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

namespace {

const wchar_t *native(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// The new list beside the old one, written through to the disk; gone again unless it took
// the old one's place.
class TemporaryFile {
public:
    explicit TemporaryFile(const QString &beside)
    {
        wchar_t name[MAX_PATH + 1] = {};
        const QString folder = QDir::toNativeSeparators(QFileInfo(beside).absolutePath());
        if (GetTempFileNameW(native(folder), L"vez", 0, name) == 0)
            return;
        m_path = QString::fromWCharArray(name);
        m_handle = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    }
    ~TemporaryFile()
    {
        close();
        if (!m_path.isEmpty() && !m_placed)
            DeleteFileW(native(m_path));
    }
    TemporaryFile(const TemporaryFile &) = delete;
    TemporaryFile &operator=(const TemporaryFile &) = delete;

    bool made() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool write(const QByteArray &block)
    {
        DWORD written = 0;
        return WriteFile(m_handle, block.constData(), DWORD(block.size()), &written, nullptr) &&
               written == DWORD(block.size());
    }
    bool flushAndClose() { return FlushFileBuffers(m_handle) && close(); }
    const QString &path() const { return m_path; }
    void placed() { m_placed = true; }

private:
    bool close()
    {
        if (m_handle == INVALID_HANDLE_VALUE)
            return true;
        const bool ok = CloseHandle(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
        return ok;
    }

    QString m_path;
    HANDLE m_handle = INVALID_HANDLE_VALUE;
    bool m_placed = false;
};

} // namespace

void saveListFile(const QString &path, const TextPieces &pieces, int)
{
    const QString target = QDir::toNativeSeparators(path);
    // Windows refuses to write a read-only file to everyone; asked here, so that a new file
    // put in its place (or an administrator's rights under Wine) cannot get round it.
    const DWORD attributes = GetFileAttributesW(native(target));
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        cannotCreate(path, int(ERROR_ACCESS_DENIED));
    // Opening the file first: a read-only file, a folder, a file another program holds
    // without sharing, a folder without rights fail here, with Windows' reason.
    const HANDLE probe = CreateFileW(native(target), GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe == INVALID_HANDLE_VALUE)
        cannotCreate(path, int(GetLastError()));
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    CloseHandle(probe);
    // A save that fails leaves no empty file where there was none.
    struct Created {
        const QString &target;
        bool keep;
        ~Created()
        {
            if (!keep)
                DeleteFileW(native(target));
        }
    } created{target, existed};

    TemporaryFile list(target);
    if (!list.made())
        cannotCreate(path, int(GetLastError()));
    if (!encodeInBlocks(pieces, [&](const QByteArray &block) { return list.write(block); }) ||
        !list.flushAndClose())
        writeFailed();
    // ReplaceFileW keeps the old file's security, attributes and streams; where it cannot
    // (a file system without it), a write-through move takes its place.
    const bool replaced =
        (existed && ReplaceFileW(native(target), native(list.path()), nullptr,
                                 REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
        MoveFileExW(native(list.path()), native(target),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!replaced)
        cannotCreate(path, int(GetLastError()));
    list.placed();
    created.keep = true;
}

void finishInterruptedSaves()
{
    // Windows' saves replace the file whole; none is left half done.
}
