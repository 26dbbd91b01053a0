#pragma once

#include <QByteArray>

#include <memory>
#include <sys/stat.h>

// The old text of a list rewritten where it stands (a file with other hard links, in a folder
// that may not be written), kept until the new text is whole on disk. A save that fails puts
// the old text back from it; one killed at any point, or cut by a power failure, is put back
// the next time the program starts or saves that file. The old text is cloned where the file
// system shares blocks (btrfs, XFS), so that neither keeping it nor putting it back needs new
// room; elsewhere it is copied, holes left holes.
class SaveJournal {
public:
    ~SaveJournal();
    SaveJournal(const SaveJournal &) = delete;
    SaveJournal &operator=(const SaveJournal &) = delete;

    // Keeps the old text of `file`, open for writing at `target`; none when it cannot be kept
    // (the save must not touch the file then). A journal an earlier save left for the file is
    // put back first.
    static std::unique_ptr<SaveJournal> begin(const QByteArray &target, int file,
                                              const struct stat &status);
    // Puts the old text back into the file; true when it is back whole and on disk, and the
    // journal gone.
    bool restoreInto(int file);
    // The new text is whole on disk: the journal goes. False when it cannot be marked done;
    // the old text must be put back then.
    bool finish();
    // The file was never touched: the journal goes as it is.
    void discard() { remove(); }

    // Puts back every list a save left unfinished; those being saved by another program now
    // are left to it.
    static void recoverAll();
    // Puts back, from the journal open at `fd`, the list open for writing at `target`.
    static bool restoreWith(int fd, const QByteArray &path, const QByteArray &entry, off_t oldSize,
                            int target);

private:
    SaveJournal(int fd, QByteArray path, QByteArray entry, off_t oldSize);
    void remove();

    int m_fd;
    QByteArray m_path;  // the journal
    QByteArray m_entry; // its entry among the unfinished saves, when it is kept elsewhere
    off_t m_oldSize;
};
