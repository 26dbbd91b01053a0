#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <optional>

// A file of the program's own where a long list keeps what it need not hold in memory. Nobody
// else sees it and it is gone when the program ends, however it ends where the system allows:
// on Linux it has no name from the start; on Windows the system deletes it when its handle
// closes, which a crash does too.
class SpillFile {
public:
    ~SpillFile();
    SpillFile(const SpillFile &) = delete;
    SpillFile &operator=(const SpillFile &) = delete;

    // None where no such file can be made (no room, no folder the user may write).
    static std::unique_ptr<SpillFile> create();

    // Where the bytes went, or none when they could not all be written.
    std::optional<qint64> append(const QByteArray &bytes);
    std::optional<QByteArray> read(qint64 at, qsizetype size) const;

private:
    // Where the file may go, in the order tried.
    static QStringList folders();
    explicit SpillFile(qintptr handle) : m_handle(handle) {}

    qintptr m_handle;
    qint64 m_end = 0;
};
