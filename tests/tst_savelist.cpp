#include "CommPort.h"
#include "DwVezoraU.h"
#include "FileContents.h"
#include "FormatSettings.h"
#include "ListFile.h"
#include "MemoEdit.h"
#include "ModalAnswer.h"
#include "RunFormats.h"
#include "ScaleWindow.h"
#include "TestMain.h"
#include "WrapButton.h"

#include <QAbstractFileIconProvider>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <memory>
#include <optional>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Window : ScaleWindow {
    // Clicks Button2 and answers the dialog with the path, or cancels it for an empty path.
    // Returns the text of a box shown after the dialog closed, empty when none was shown.
    QString save(const QString &path, QString *offered = nullptr,
                 const std::function<void()> &whileOpen = {})
    {
        std::unique_ptr<ModalAnswer> afterwards;
        ModalAnswer dialog([&](QWidget *modal) {
            auto *fileDialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(fileDialog);
            if (offered)
                *offered = fileDialog->selectedFiles().value(0);
            if (whileOpen)
                whileOpen();
            if (path.isEmpty()) {
                fileDialog->reject();
                return;
            }
            // Typed into the name field, as the operator does.
            auto *nameField = fileDialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            QVERIFY(nameField);
            nameField->setText(path);
            // Whatever asks next (an error, or an overwrite question that must not come).
            afterwards = std::make_unique<ModalAnswer>();
            static_cast<QDialog *>(fileDialog)->accept();
        });
        QTest::mouseClick(w->Button2, Qt::LeftButton);
        return afterwards && afterwards->answered() ? afterwards->text() : QString();
    }
};

} // namespace

class SaveListTest : public QObject {
    Q_OBJECT
private slots:
    void init() { useRunFormats(); }
    void savesTheFirstLine();
    void savesASessionByteForByte();
    void replacesAndNamesAsChosen();
    void cancelWritesNothing();
    void offersTheLastPathAgain();
    void takesReadingsWhileTheDialogIsOpen();
    void drainsTheLineWhileADialogRunsInsideAReading();
    void namesFilesInTheDialogWithoutReadingThem();
    void savesToEveryKindOfTarget_data();
    void savesToEveryKindOfTarget();
    void reportsFailures_data();
    void reportsFailures();
    void showsAFailedSaveAndSavesAgain();
    void keepsTheOldFileWhenAWriteFails_data();
    void keepsTheOldFileWhenAWriteFails();
    void givesASlowReaderOneDeadline();
    void keepsReadingWhileTheDiskTakesItsTime();
};

void SaveListTest::savesTheFirstLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    Window window;
    QCOMPARE(window.save(path), QString());
    QCOMPARE(contents(path), kBom + QByteArray("GELEN VER\xC4\xB0 YOK !\r\n"));
}

void SaveListTest::savesASessionByteForByte()
{
    QTemporaryDir dir;
    Window window;
    window.clickButton1();
    for (const QByteArray &chunk :
         {QByteArray("+1.5kg\r\n"), QByteArray("\r"), QByteArray("2\0kg", 4), QByteArray("\r")})
        QVERIFY(window.send(chunk));
    QTest::mouseClick(window.w->Button1, Qt::LeftButton);
    window.w->Memo1->setFocus();
    window.w->Memo1->moveCaretToEnd();
    QTest::keyClicks(window.w->Memo1, QStringLiteral("terazi 1"));
    QTest::keyClick(window.w->Memo1, Qt::Key_Return);

    const QString path = dir.filePath(QStringLiteral("session.txt"));
    const QByteArray stamp = useRunFormats().stamp.toUtf8();
    QCOMPARE(window.save(path), QString());
    const QByteArray expected = kBom +
                                "GELEN VER\xC4\xB0 YOK !\r\n"
                                "Port A\xC3\xA7\xC4\xB1ld\xC4\xB1.\r\n"
                                "+1.5kg\r\n\r - " +
                                stamp + "\r\n" + QByteArray("2\0kg", 4) + "\r - " + stamp +
                                "\r\n"
                                "Port Kapand\xC4\xB1.\r\n"
                                "terazi 1\r\n";
    QCOMPARE(contents(path), expected);
}

void SaveListTest::replacesAndNamesAsChosen()
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("old.txt"));
    writeFile(existing, QByteArray(5000, 'o'));
    Window window;
    const QString otherName = dir.filePath(QStringLiteral("other name"));
    QVERIFY(QFile::setPermissions(existing, QFile::ReadOwner | QFile::WriteOwner));
    QCOMPARE(
        ::link(QFile::encodeName(existing).constData(), QFile::encodeName(otherName).constData()),
        0);
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(existing).constData(), &before), 0);
    QCOMPARE(window.save(existing), QString());
    QCOMPARE(contents(existing), kBom + QByteArray("GELEN VER\xC4\xB0 YOK !\r\n"));
    // A file with another name is rewritten where it stands: the same file, its mode, and the
    // other name sees the new list.
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(existing).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(contents(otherName), contents(existing));

    const QString bare = dir.filePath(QStringLiteral("list"));
    QCOMPARE(window.save(bare), QString());
    QVERIFY2(QFile::exists(bare), qPrintable(QDir(dir.path()).entryList().join(u' ')));
    QVERIFY(!QFile::exists(bare + QStringLiteral(".txt")));
}

void SaveListTest::cancelWritesNothing()
{
    QTemporaryDir dir;
    Window window;
    QCOMPARE(window.save(QString()), QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
}

void SaveListTest::offersTheLastPathAgain()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("first.txt"));
    Window window;
    QCOMPARE(window.save(path), QString());
    QString offered;
    QCOMPARE(window.save(QString(), &offered), QString());
    QCOMPARE(offered, path);
}

void SaveListTest::takesReadingsWhileTheDialogIsOpen()
{
    QTemporaryDir dir;
    Window window;
    window.clickButton1();

    const QString path = dir.filePath(QStringLiteral("live.txt"));
    const QString stamp = useRunFormats().stamp;
    QCOMPARE(window.save(path, nullptr,
                         [&] {
                             window.scale.write("\r");
                             QVERIFY(QTest::qWaitFor(
                                 [&] { return window.w->Memo1->text().endsWith(stamp + "\r\n"); }));
                         }),
             QString());
    QVERIFY(contents(path).endsWith(("\r - " + stamp + "\r\n").toUtf8()));
}

void SaveListTest::drainsTheLineWhileADialogRunsInsideAReading()
{
    Window window;
    window.clickButton1();
    // The click reaches the window inside the message pump that ends a reading, so the
    // dialog's own loop runs inside the receive notification.
    bool clicked = false;
    connect(window.w.get(), &QWidget::windowTitleChanged, window.w.get(), [&] {
        if (!std::exchange(clicked, true))
            QMetaObject::invokeMethod(window.w->Button2, &QPushButton::click, Qt::QueuedConnection);
    });
    const QByteArray digits = QByteArray("1234567890").repeated(100);
    QSignalSpy delivered(window.port(), &CommPort::RxChar);
    int drained = 0;
    qsizetype deliveredBeforeClosing = -1;
    ModalAnswer dialog([&](QWidget *modal) {
        // Five times what a serial port's queue holds: the program must keep taking it.
        for (int i = 0; i < 20 && window.scale.writeTaken(digits, 2000); ++i)
            ++drained;
        deliveredBeforeClosing = delivered.count();
        static_cast<QDialog *>(modal)->reject();
    });
    QVERIFY(window.send("5kg"));
    QVERIFY(window.send("\r"));
    QTRY_VERIFY(dialog.answered());
    QCOMPARE(drained, 20);
    // Delivered once the reading's handler returned: all of it, in order, as one chunk.
    // The spy hears of the running notification only once its handler returns: one for
    // that, one for what came meanwhile.
    QTRY_COMPARE(delivered.count(), deliveredBeforeClosing + 2);
    window.scale.write("\r");
    QTRY_VERIFY(
        window.w->Memo1->text().contains(QString::fromLatin1(digits.repeated(20) + "\r - ")));
}

void SaveListTest::namesFilesInTheDialogWithoutReadingThem()
{
    // Reading these waits for ever: a pipe with no writer, the kernel's log.
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    Window window;
    const QAbstractFileIconProvider *provider = window.w->SaveDialog1->iconProvider();
    QVERIFY(provider);
    for (const QString &path : {fifo, QStringLiteral("/proc/kmsg")}) {
        auto named = std::make_shared<std::atomic<bool>>(false);
        std::thread([provider, path, named] {
            provider->icon(QFileInfo(path));
            provider->type(QFileInfo(path));
            *named = true;
        }).detach();
        QVERIFY2(QTest::qWaitFor([&] { return named->load(); }, 3000), qPrintable(path));
    }
}

void SaveListTest::savesToEveryKindOfTarget_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error"); // -1: saved; 0: "Stream write error"; else the errno named

    const bool root = ::geteuid() == 0;
    QTest::newRow("new file") << "new" << -1;
    QTest::newRow("read-only file") << "read-only" << (root ? -1 : EACCES);
    QTest::newRow("existing file in a read-only folder") << "locked folder" << -1;
    QTest::newRow("new file in a read-only folder") << "locked folder, new" << (root ? -1 : EACCES);
    QTest::newRow("symbolic link") << "symlink" << -1;
    QTest::newRow("dangling symbolic link") << "dangling" << -1;
    QTest::newRow("another user's file") << "other owner" << -1;
    QTest::newRow("a path longer than the system takes") << "long path" << ENAMETOOLONG;
    QTest::newRow("kernel file") << "proc" << (root ? 0 : EACCES);
    QTest::newRow("full disk") << "full disk" << 0;
    QTest::newRow("read-only mount") << "read-only mount" << EROFS;
}

// Whatever the target, the save either writes the whole list, or fails with the system's
// reason and leaves an existing file as it was, same owner, same mode, no file left beside.
void SaveListTest::savesToEveryKindOfTarget()
{
    QFETCH(QString, kind);
    QFETCH(int, error);

    QTemporaryDir dir;
    const QByteArray old = "readings of yesterday\r\n";
    QString path = dir.filePath(QStringLiteral("list.txt"));
    QString checked = path; // where the text lands
    QString text = QStringLiteral("GELEN VERİ YOK !\r\n");
    auto mount = [&](const QString &options) {
        const QString point = dir.filePath(QStringLiteral("mount"));
        QDir().mkpath(point);
        if (QProcess::execute(QStringLiteral("mount"),
                              {"-t", "tmpfs", "-o", options, "vezora", point}) != 0)
            return QString();
        return point;
    };
    std::unique_ptr<QObject> unmount;
    if (kind == u"read-only") {
        writeFile(path, old);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    } else if (kind.startsWith(u"locked folder")) {
        const QString folder = dir.filePath(QStringLiteral("locked"));
        QDir().mkpath(folder);
        path = checked = folder + QStringLiteral("/list.txt");
        if (kind == u"locked folder")
            writeFile(path, old);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    } else if (kind == u"symlink" || kind == u"dangling") {
        checked = dir.filePath(QStringLiteral("target.txt"));
        if (kind == u"symlink")
            writeFile(checked, old);
        QVERIFY(QFile::link(checked, path));
    } else if (kind == u"other owner") {
        writeFile(path, old);
        if (::chown(QFile::encodeName(path).constData(), 65534, 65534) != 0)
            QSKIP("files cannot be given to another user here");
    } else if (kind == u"long path") {
        path = checked = dir.filePath(QString(PATH_MAX, u'a'));
    } else if (kind == u"proc") {
        path = checked = QStringLiteral("/proc/version");
    } else if (kind == u"full disk" || kind == u"read-only mount") {
        const QString point =
            mount(kind == u"full disk" ? QStringLiteral("size=64k") : QStringLiteral("ro"));
        if (point.isEmpty())
            QSKIP("no small file system can be mounted here");
        unmount.reset(new QObject);
        QObject::connect(unmount.get(), &QObject::destroyed,
                         [point] { QProcess::execute(QStringLiteral("umount"), {point}); });
        path = checked = point + QStringLiteral("/list.txt");
        if (kind == u"full disk") {
            writeFile(path, old);
            text = QString(100'000, u'x');
        }
    }
    struct stat before {};
    const bool existed = ::stat(QFile::encodeName(checked).constData(), &before) == 0;

    QString message;
    try {
        saveListFile(path, text);
    } catch (const std::runtime_error &e) {
        message = QString::fromUtf8(e.what());
    }
    if (kind.startsWith(u"locked folder"))
        QFile::setPermissions(QFileInfo(path).path(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    if (error < 0) {
        QCOMPARE(message, QString());
        QCOMPARE(contents(checked), kBom + text.toUtf8());
    } else {
        QCOMPARE(message, error == 0 ? QStringLiteral("Stream write error")
                                     : "Cannot create file \"" + path + "\". " + systemText(error));
        if (existed && kind != u"proc")
            QCOMPARE(contents(checked), old);
    }
    // A new file took the old one's place, or the old one stayed: either way its owner and
    // mode are what they were.
    struct stat after {};
    if (existed && ::stat(QFile::encodeName(checked).constData(), &after) == 0) {
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
    }
    const QDir folder = QFileInfo(checked).dir();
    QCOMPARE(folder.entryList(QDir::Hidden | QDir::Files), folder.entryList(QDir::Files));
    if (kind == u"symlink" || kind == u"dangling")
        QVERIFY(QFileInfo(path).isSymLink());
}

void SaveListTest::reportsFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error"); // the system's error number; 0: a write that failed

    QTest::newRow("a folder of that name") << "folder" << EISDIR;
    QTest::newRow("a missing folder") << "missing" << ENOENT;
    QTest::newRow("an immutable file") << "immutable" << EPERM;
    QTest::newRow("a pipe nobody reads") << "fifo" << ENXIO;
    QTest::newRow("a full device") << "full" << 0;
}

void SaveListTest::reportsFailures()
{
    QFETCH(QString, kind);
    QFETCH(int, error);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("taken"));
    const QByteArray old = "readings of yesterday\r\n";
    if (kind == u"folder") {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("taken")));
    } else if (kind == u"missing") {
        path = dir.filePath(QStringLiteral("no/such/list.txt"));
    } else if (kind == u"immutable") {
        writeFile(path, old);
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), path}) != 0)
            QSKIP("this file system cannot make a file immutable here");
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (!QFile::exists(QStringLiteral("/dev/full"))) {
        QSKIP("this system has no /dev/full");
    } else {
        path = QStringLiteral("/dev/full");
    }

    QString message;
    try {
        saveListFile(path, QStringLiteral("GELEN VERİ YOK !\r\n"));
    } catch (const std::runtime_error &e) {
        message = QString::fromUtf8(e.what());
    }
    if (kind == u"immutable") {
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), path});
        QCOMPARE(contents(path), old);
    }
    QCOMPARE(message, error ? "Cannot create file \"" + path + "\". " + systemText(error)
                            : QStringLiteral("Stream write error"));
    if (kind != u"full")
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::System),
                 kind == u"missing" || kind == u"folder" ? QStringList()
                                                         : QStringList{QStringLiteral("taken")});
}

void SaveListTest::showsAFailedSaveAndSavesAgain()
{
    if (!QFile::exists(QStringLiteral("/dev/full")))
        QSKIP("this system has no /dev/full");
    QTemporaryDir dir;
    Window window;
    QCOMPARE(window.save(QStringLiteral("/dev/full")), QStringLiteral("Stream write error."));
    QCOMPARE(window.w->Memo1->text(), QStringLiteral("GELEN VERİ YOK !\r\n"));
    const QString good = dir.filePath(QStringLiteral("good.txt"));
    QCOMPARE(window.save(good), QString());
    QVERIFY(contents(good).endsWith("YOK !\r\n"));
}

void SaveListTest::keepsTheOldFileWhenAWriteFails_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("an old list") << true;
    // Nothing of the failed save is left: no empty file under the name chosen.
    QTest::newRow("a new name") << false;
}

void SaveListTest::keepsTheOldFileWhenAWriteFails()
{
    QFETCH(bool, existed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kept.txt"));
    if (existed)
        writeFile(path, "readings of yesterday\r\n");

    QProcess helper;
    helper.start(QStringLiteral(SAVE_WITH_SIZE_LIMIT),
                 {path, QStringLiteral("4096"), QStringLiteral("100000")});
    QVERIFY(helper.waitForFinished(30000));
    QCOMPARE(helper.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(helper.readAllStandardOutput()),
             QStringLiteral("Stream write error"));
    if (!existed) {
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
        return;
    }
    QCOMPARE(contents(path), QByteArray("readings of yesterday\r\n"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.txt")});
}

// A pipe whose reader takes a little now and then: each wait is short, but the whole save
// has one deadline, so the window is not held for the whole transfer.
void SaveListTest::givesASlowReaderOneDeadline()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("slow"));
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    std::atomic<bool> done{false};
    std::atomic<bool> listening{false};
    std::atomic<qint64> read{0};
    std::thread reader([&] {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
        listening = true;
        char buffer[4096];
        while (!done) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                read += n;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ::close(fd);
    });
    QTRY_VERIFY(listening);
    QString message;
    try {
        // At 4 KiB every 20 ms, 2 MB would take ten seconds.
        saveListFile(
            path,
            [](const std::function<void(QStringView)> &sink) { sink(QString(2'000'000, u'x')); },
            300);
    } catch (const std::runtime_error &e) {
        message = QString::fromUtf8(e.what());
    }
    done = true;
    reader.join();
    QCOMPARE(message, QStringLiteral("Stream write error"));
    QVERIFY(read > 0);
}

// The scale as a fast line brings its bytes, from a thread of its own: numbered lines, ten a
// millisecond (100 KB/s: the system's buffer for a pseudo-terminal, 68 KB, lasts 0,7 s), for
// as long as it runs; and the longest a line waited for room in the
// system's buffer, where a UART's driver would have dropped the bytes instead.
class Streaming {
public:
    explicit Streaming(int master) : m_master(master), m_flags(::fcntl(master, F_GETFL))
    {
        ::fcntl(m_master, F_SETFL, m_flags | O_NONBLOCK);
        m_writer = std::thread([this] { run(); });
    }
    ~Streaming() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_writer.joinable())
            m_writer.join();
        // The test writes on after it, waiting for room as any writer does.
        ::fcntl(m_master, F_SETFL, m_flags);
    }
    QByteArray sent;
    qint64 longestWaitMs = 0;

private:
    void run()
    {
        for (int line = 0; !m_stop;) {
            QByteArray bytes;
            for (const int end = line + 10; line < end; ++line)
                bytes += QByteArray::number(line).rightJustified(7, '0') + "kg\r\n";
            qsizetype done = 0;
            // How long the line had no room: written again every few milliseconds, as a
            // pseudo-terminal does not always wake a poll when its reader takes bytes.
            std::optional<std::chrono::steady_clock::time_point> full;
            while (done < bytes.size() && !m_stop) {
                const ssize_t n =
                    ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
                const auto now = std::chrono::steady_clock::now();
                if (n > 0) {
                    done += n;
                    if (full)
                        longestWaitMs = std::max<qint64>(
                            longestWaitMs,
                            std::chrono::duration_cast<std::chrono::milliseconds>(now - *full)
                                .count());
                    full.reset();
                    continue;
                }
                if (!full)
                    full = now;
                pollfd room{m_master, POLLOUT, 0};
                ::poll(&room, 1, 10);
            }
            sent += bytes.left(done);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    int m_master;
    int m_flags;
    std::atomic<bool> m_stop{false};
    std::thread m_writer;
};

// A save whose flush takes seconds (a slow network or FUSE file system) must not stop the
// port: the window's thread waits in fsync, the port's own thread keeps taking the bytes,
// and every one of them is listed, in order.
void SaveListTest::keepsReadingWhileTheDiskTakesItsTime()
{
    if (::geteuid() != 0)
        QSKIP("a FUSE file system mounts as root only here");
    QTemporaryDir backing;
    QTemporaryDir mountPoint;
    QProcess slowDisk;
    slowDisk.start(QStringLiteral(SLOW_FSYNC_FS),
                   {backing.path(), mountPoint.path(), QStringLiteral("2")});
    QVERIFY(slowDisk.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(contents(QStringLiteral("/proc/self/mounts"))
                                 .contains(QFile::encodeName(mountPoint.path())),
                             10'000);
    const auto unmount = qScopeGuard([&] {
        QProcess::execute(QStringLiteral("fusermount3"), {QStringLiteral("-u"), mountPoint.path()});
        slowDisk.waitForFinished();
    });

    Window window;
    window.clickButton1();
    Streaming scale(window.scale.masterDescriptor());
    QTRY_VERIFY(window.logSinceOpen().size() > 1000);
    QCOMPARE(window.save(mountPoint.filePath(QStringLiteral("slow.txt"))), QString());
    scale.stop();
    const QString stamp = QStringLiteral(" - ") + useRunFormats().stamp + QStringLiteral("\r\n");
    // The last reading waits for what ends it: a CR on its own, which may take a few, as the
    // first may come with the last bytes.
    const auto listed = [&] { return QString(window.logSinceOpen()).remove(stamp).toLatin1(); };
    const auto endedByACr = [&] {
        window.scale.write("\r");
        const QByteArray after = listed().mid(scale.sent.size());
        return !after.isEmpty() && after == QByteArray(after.size(), '\r');
    };
    QTRY_VERIFY_WITH_TIMEOUT(endedByACr(), 20'000);
    QCOMPARE(listed().left(scale.sent.size()), scale.sent);
    QVERIFY2(scale.longestWaitMs < 500,
             qPrintable(QStringLiteral("the line waited %1 ms for room").arg(scale.longestWaitMs)));
}

VEZORA_TEST_MAIN(SaveListTest)
#include "tst_savelist.moc"
