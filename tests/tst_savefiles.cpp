// The save on the file systems lists are kept on, made for the test on loop devices, and a
// save killed at any moment: afterwards the file holds the whole old list or the whole new
// one, never anything else.
#include "FileContents.h"
#include "ListFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray noise(qsizetype size)
{
    QRandomGenerator random(size);
    QByteArray bytes(size, Qt::Uninitialized);
    random.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    return bytes;
}

// Small enough to fill in a moment, large enough for btrfs with mixed block groups.
constexpr qint64 kImageBytes = 32 * 1024 * 1024;

bool run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(60'000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

// A file system of its own, in an image file on a loop device, for as long as the object lives.
class LoopFileSystem {
public:
    LoopFileSystem(const QString &type, const QString &options)
    {
        const QString image = m_dir.filePath(QStringLiteral("image"));
        m_point = m_dir.filePath(QStringLiteral("mount"));
        QDir().mkpath(m_point);
        QFile file(image);
        if (!file.open(QIODevice::WriteOnly) || !file.resize(kImageBytes))
            return;
        file.close();
        const bool made =
            type == u"ext4"
                // No blocks kept for root: the test runs as root and must run out of space.
                ? run(QStringLiteral("mkfs.ext4"), {"-q", "-F", "-m", "0", image})
                // Mixed block groups let btrfs live in 64 MB.
                : run(QStringLiteral("mkfs.btrfs"), {"-q", "--mixed", "-f", image});
        m_mounted =
            made && run(QStringLiteral("mount"),
                        {"-o", QStringLiteral("loop") + (options.isEmpty() ? "" : ",") + options,
                         image, m_point});
    }
    ~LoopFileSystem()
    {
        if (m_mounted)
            run(QStringLiteral("umount"), {m_point});
    }
    bool mounted() const { return m_mounted; }
    QString filePath(const QString &name) const { return m_point + u'/' + name; }

    // What is still free, as a user sees it.
    qint64 available() const
    {
        ::sync();
        struct statvfs fs {};
        return ::statvfs(QFile::encodeName(m_point).constData(), &fs) == 0
                   ? qint64(fs.f_bavail) * qint64(fs.f_frsize)
                   : 0;
    }

    // Fills the file system to the last block around a file of `free` bytes, then removes
    // that file: what a file system reports as available is only an estimate on some
    // (btrfs), and a full btrfs cannot always shorten a file.
    bool leaveFree(qint64 free)
    {
        const auto fill = [this](const QString &name, qint64 limit) {
            const int fd = ::open(QFile::encodeName(filePath(name)).constData(),
                                  O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd < 0)
                return false;
            qint64 size = 0;
            for (const qsizetype step : {1024 * 1024, 4096}) {
                // Bytes no compression shrinks: a compressed file system fills as fast.
                const QByteArray block = noise(step);
                while (size + step <= limit &&
                       ::write(fd, block.constData(), size_t(block.size())) == step)
                    size += step;
                if (::fsync(fd) != 0)
                    break;
            }
            ::close(fd);
            return true;
        };
        const QString room = QStringLiteral("room");
        const bool filled =
            fill(room, free) && fill(QStringLiteral("filler"), std::numeric_limits<qint64>::max());
        const bool freed = QFile::remove(filePath(room));
        ::sync();
        return filled && freed;
    }

private:
    QTemporaryDir m_dir;
    QString m_point;
    bool m_mounted = false;
};

// Text that no compression shrinks much: a compressing file system needs its space.
QString incompressible(qsizetype length)
{
    QRandomGenerator random(7);
    QString text(length, Qt::Uninitialized);
    for (QChar &c : text)
        c = QChar(u'!' + random.bounded(94));
    return text;
}

} // namespace

class SaveFilesTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void keepsOneWholeListOnEveryFileSystem_data();
    void keepsOneWholeListOnEveryFileSystem();
    void keepsAttributesAndAcls();
    void aKilledSaveLeavesTheOldListOrTheNew();
    void rewritesAHugeSparseListWithoutReadingIt();
    void aFaultAtAnyStepLeavesTheOldListOrTheNew_data();
    void aFaultAtAnyStepLeavesTheOldListOrTheNew();
};

void SaveFilesTest::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("file systems are made and mounted as root only");
}

void SaveFilesTest::keepsOneWholeListOnEveryFileSystem_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("options");
    QTest::addColumn<QString>("target");    // plain, hard link, sparse, quota[, hard link]
    QTest::addColumn<int>("freeKilobytes"); // -1: all the room there is
    QTest::addColumn<int>("newKilobytes");  // the old list is about 900 kB
    QTest::addColumn<bool>("saved");

    for (const char *type : {"ext4", "btrfs"}) {
        const auto row = [type](const char *name, const char *target, int free, int size,
                                bool saved) {
            QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(type, name)))
                << QString::fromLatin1(type) << QString() << QString::fromLatin1(target) << free
                << size << saved;
        };
        row("room", "plain", -1, 4096, true);
        row("room, two hard links", "hard link", -1, 4096, true);
        row("nearly full", "plain", 1024, 4096, false);
        // Copy-on-write writes even a shorter text to new blocks.
        row("nearly full, a shorter list", "plain", 512, 700, false);
        row("nearly full, two hard links", "hard link", 1024, 4096, false);
        // Rewritten where it stands; ext4 overwrites the blocks it has, btrfs would need new
        // ones for the text and as many to put the old text back.
        row("nearly full, two hard links, a shorter list", "hard link", 512, 700,
            QByteArray(type) == "ext4");
        row("nearly full, sparse old file", "sparse", 1024, 4096, false);
    }
    // Copy-on-write with compression: no space reserved beforehand holds.
    QTest::newRow("btrfs compressed, nearly full") << "btrfs"
                                                   << "compress-force=zstd"
                                                   << "plain" << 1024 << 4096 << false;
    QTest::newRow("btrfs, a quota") << "btrfs"
                                    << ""
                                    << "quota" << -1 << 4096 << false;
    // A quota the free space does not show: the rewrite where it stands runs into it half-way,
    // and the old text goes back without needing room of its own.
    QTest::newRow("btrfs, a quota, two hard links") << "btrfs"
                                                    << ""
                                                    << "quota, hard link" << -1 << 4096 << false;
}

void SaveFilesTest::keepsOneWholeListOnEveryFileSystem()
{
    QFETCH(QString, type);
    QFETCH(QString, options);
    QFETCH(QString, target);
    QFETCH(int, freeKilobytes);
    QFETCH(int, newKilobytes);
    QFETCH(bool, saved);
    LoopFileSystem fs(type, options);
    if (!fs.mounted())
        QSKIP("no loop device, or no mkfs for this file system, here");
    const QString path = fs.filePath(QStringLiteral("list.txt"));
    const QString otherName = fs.filePath(QStringLiteral("other name"));
    QByteArray old = QByteArray("readings of yesterday\r\n").repeated(40'000); // about 1 MB
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (target == u"sparse") {
            // A list grown by a tool that seeks: 40 MB long, a few blocks on disk.
            QVERIFY(file.seek(40 * 1024 * 1024));
            old = QByteArray(40 * 1024 * 1024, '\0') + "end\r\n";
        }
        file.write(target == u"sparse" ? QByteArray("end\r\n") : old);
        // On disk before the disk fills, or its own write-back would fail.
        QVERIFY(file.flush() && ::fsync(file.handle()) == 0);
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    QCOMPARE(::chown(QFile::encodeName(path).constData(), 65534, 100), 0);
    if (target.endsWith(u"hard link"))
        QCOMPARE(
            ::link(QFile::encodeName(path).constData(), QFile::encodeName(otherName).constData()),
            0);
    if (target.startsWith(u"quota")) {
        const QString point = QFileInfo(path).path();
        if (!run(QStringLiteral("btrfs"), {"quota", "enable", point}) ||
            !run(QStringLiteral("btrfs"), {"qgroup", "limit", "3M", point}))
            QSKIP("btrfs quotas cannot be set here");
    }
    if (freeKilobytes >= 0)
        QVERIFY(fs.leaveFree(qint64(freeKilobytes) * 1024));
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &before), 0);
    const qint64 freeBefore = fs.available();

    const QString text = incompressible(newKilobytes * 1024);
    QString message;
    try {
        saveListFile(path, text);
    } catch (const std::runtime_error &e) {
        message = QString::fromUtf8(e.what());
    }

    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(path).constData(), &after), 0);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_mode, before.st_mode);
    QStringList expectedFiles{QStringLiteral("list.txt")};
    if (target.endsWith(u"hard link"))
        expectedFiles << QStringLiteral("other name");
    if (freeKilobytes >= 0)
        expectedFiles << QStringLiteral("filler");
    expectedFiles.sort();
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
             expectedFiles);
    if (saved) {
        QCOMPARE(message, QString());
        QVERIFY(contents(path) == kBom + text.toLatin1());
    } else {
        QCOMPARE(message, QStringLiteral("Stream write error"));
        QCOMPARE(after.st_size, before.st_size);
        QVERIFY(contents(path) == old);
        if (target == u"sparse")
            QVERIFY(after.st_blocks <= before.st_blocks);
        // Nothing reserved for the failed save stays taken.
        QVERIFY2(fs.available() >= freeBefore - 64 * 1024,
                 qPrintable(QStringLiteral("%1 -> %2").arg(freeBefore).arg(fs.available())));
    }
    if (target.endsWith(u"hard link")) {
        // The same file under both names, whatever happened.
        QCOMPARE(after.st_ino, before.st_ino);
        QVERIFY(contents(otherName) == contents(path));
    }
}

// The new file that takes the old one's place carries what the old one carried: its access
// control list and its extended attributes.
void SaveFilesTest::keepsAttributesAndAcls()
{
    LoopFileSystem fs(QStringLiteral("ext4"), QString());
    if (!fs.mounted())
        QSKIP("no loop device, or no mkfs.ext4, here");
    const QString path = fs.filePath(QStringLiteral("list.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("readings of yesterday\r\n");
    }
    const QByteArray native = QFile::encodeName(path);
    QCOMPARE(::setxattr(native.constData(), "user.vezora.note", "scale 3", 7, 0), 0);
    if (!run(QStringLiteral("setfacl"), {"-m", "u:65534:rw", path}))
        QSKIP("setfacl is not installed here");
    const auto acl = [&] {
        QProcess getfacl;
        getfacl.start(QStringLiteral("getfacl"), {"--omit-header", "--numeric", path});
        getfacl.waitForFinished();
        return getfacl.readAllStandardOutput();
    };
    const QByteArray aclBefore = acl();
    QVERIFY(aclBefore.contains("user:65534:rw-"));
    struct stat before {};
    QCOMPARE(::stat(native.constData(), &before), 0);

    saveListFile(path, QStringLiteral("GELEN VERİ YOK !\r\n"));

    struct stat after {};
    QCOMPARE(::stat(native.constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino); // a new file took the old one's place
    QCOMPARE(acl(), aclBefore);
    char note[16] = {};
    QCOMPARE(::getxattr(native.constData(), "user.vezora.note", note, sizeof note), ssize_t(7));
    QCOMPARE(QByteArray(note), QByteArray("scale 3"));
    QCOMPARE(contents(path), kBom + QByteArray("GELEN VER\xC4\xB0 YOK !\r\n"));
}

// A save killed at a random moment (seeded; VEZORA_SEED repeats a run): the list file is
// the whole old list or the whole new one.
void SaveFilesTest::aKilledSaveLeavesTheOldListOrTheNew()
{
    bool given = false;
    quint32 seed = qEnvironmentVariable("VEZORA_SEED").toUInt(&given);
    if (!given)
        seed = QRandomGenerator::global()->generate();
    qInfo("Seed %u (VEZORA_SEED=%u repeats this run)", seed, seed);
    QRandomGenerator random(seed);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    const QByteArray old = QByteArray(20 * 1024 * 1024, 'o');
    constexpr int kNewLength = 30 * 1024 * 1024;
    const auto start = [&](QProcess &saver) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
        file.close();
        saver.start(QStringLiteral(SAVE_WITH_SIZE_LIMIT),
                    {path, QStringLiteral("0"), QString::number(kNewLength)});
        QVERIFY(saver.waitForStarted());
    };
    // How long a whole save takes here, so that most kills fall inside one.
    qint64 whole = 0;
    {
        QProcess saver;
        QElapsedTimer clock;
        start(saver);
        clock.start();
        QVERIFY(saver.waitForFinished());
        whole = clock.nsecsElapsed() / 1000 * 6 / 5;
    }
    int sawOld = 0;
    int sawNew = 0;
    for (int run = 0; run < 8; ++run) {
        QProcess saver;
        start(saver);
        ::usleep(useconds_t(random.bounded(whole)));
        ::kill(saver.processId(), SIGKILL);
        QVERIFY(saver.waitForFinished());
        const QByteArray now = contents(path);
        if (now == old) {
            ++sawOld;
        } else {
            QCOMPARE(now.size(), kBom.size() + kNewLength);
            QVERIFY(now == kBom + QByteArray(kNewLength, 'x'));
            ++sawNew;
        }
    }
    qInfo("a whole save %lld us; old list %d times, new list %d times", whole, sawOld, sawNew);
}

// A list a tool grew by seeking, 3 GB long and a few blocks on disk, with a second hard link:
// rewritten where it stands by a program that may not take 1 GB of memory.
void SaveFilesTest::rewritesAHugeSparseListWithoutReadingIt()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.txt"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.seek(qint64(3) << 30));
        file.write("end\r\n");
    }
    QCOMPARE(::link(QFile::encodeName(path).constData(),
                    QFile::encodeName(dir.filePath(QStringLiteral("other name"))).constData()),
             0);
    QProcess saver;
    saver.start(QStringLiteral("prlimit"), {QStringLiteral("--as=%1").arg(qint64(1) << 30),
                                            QStringLiteral(SAVE_WITH_SIZE_LIMIT), path,
                                            QStringLiteral("0"), QStringLiteral("1000")});
    QVERIFY(saver.waitForFinished(60'000));
    QCOMPARE(saver.readAllStandardOutput(), QByteArray());
    QCOMPARE(saver.exitCode(), 1); // saved
    QVERIFY(contents(path) == kBom + QByteArray(1000, 'x'));
}

void SaveFilesTest::aFaultAtAnyStepLeavesTheOldListOrTheNew_data()
{
    QTest::addColumn<QString>("fileSystem"); // empty: the temporary folder's
    QTest::addColumn<bool>("inPlace");       // a second hard link: rewritten where it stands
    QTest::addColumn<QString>("fault");      // what strace does at the call: KILL or an error

    for (const char *fileSystem : {"", "btrfs"}) {
        for (const bool inPlace : {false, true}) {
            for (const char *fault : {"KILL", "EIO", "ENOSPC", "EDQUOT"}) {
                QTest::newRow(qPrintable(QStringLiteral("%1, %2, %3")
                                             .arg(*fileSystem ? fileSystem : "temporary folder",
                                                  inPlace ? "in place" : "renamed", fault)))
                    << QString::fromLatin1(fileSystem) << inPlace << QString::fromLatin1(fault);
            }
        }
    }
}

// Every call the save makes to the system, one at a time, made to fail or killed there (strace
// injects it): once the next start has put back what a save left unfinished, the list is the
// whole old one or the whole new one, and nothing of the save is left beside it.
void SaveFilesTest::aFaultAtAnyStepLeavesTheOldListOrTheNew()
{
    QFETCH(QString, fileSystem);
    QFETCH(bool, inPlace);
    QFETCH(QString, fault);
    if (QStandardPaths::findExecutable(QStringLiteral("strace")).isEmpty())
        QSKIP("strace is not installed here");
    std::unique_ptr<LoopFileSystem> fs;
    QTemporaryDir dir;
    QString folder = dir.path();
    if (!fileSystem.isEmpty()) {
        fs = std::make_unique<LoopFileSystem>(fileSystem, QString());
        if (!fs->mounted())
            QSKIP("no loop device, or no mkfs for this file system, here");
        folder = QFileInfo(fs->filePath(QStringLiteral("x"))).path();
    }
    const QString path = folder + QStringLiteral("/list.txt");
    const QString link = folder + QStringLiteral("/other name");
    const QByteArray old = QByteArray("readings of yesterday\r\n").repeated(3000);
    constexpr int kNewLength = 100'000;
    const QByteArray fresh = kBom + QByteArray(kNewLength, 'x');
    const auto prepare = [&] {
        // Each step on its own: what an earlier one could not remove goes.
        for (const QString &name :
             QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
            QFile::remove(folder + u'/' + name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(old) != old.size())
            return false;
        file.close();
        return !inPlace || ::link(QFile::encodeName(path).constData(),
                                  QFile::encodeName(link).constData()) == 0;
    };
    const auto save = [&](const QStringList &strace) {
        QProcess saver;
        saver.start(QStringLiteral("strace"),
                    strace + QStringList{QStringLiteral(SAVE_WITH_SIZE_LIMIT), path,
                                         QStringLiteral("0"), QString::number(kNewLength)});
        return saver.waitForFinished(60'000);
    };
    const QString calls = QStringLiteral(
        "openat,close,pread64,pwrite64,write,lseek,ftruncate,fsync,fallocate,ioctl,"
        "copy_file_range,rename,renameat,renameat2,unlink,unlinkat,symlink,symlinkat,flock,"
        "fchown,fchmod,fsetxattr,syncfs");

    // The calls of one whole save, each named with how many of its kind came before it; those
    // of the program's start, before the list is first opened, are left out.
    QVERIFY(prepare());
    QTemporaryDir logs;
    const QString log = logs.filePath(QStringLiteral("calls"));
    QVERIFY(save({"-f", "-o", log, "-e", "trace=" + calls}));
    QFile logFile(log);
    QVERIFY(logFile.open(QIODevice::ReadOnly));
    QHash<QString, int> seen;
    QList<QPair<QString, int>> steps;
    const QRegularExpression call(QStringLiteral("^(?:\\d+ +)?(\\w+)\\("));
    bool saving = false;
    for (const QByteArray &line : logFile.readAll().split('\n')) {
        const QRegularExpressionMatch match = call.match(QString::fromUtf8(line));
        if (!match.hasMatch())
            continue;
        const int nth = ++seen[match.captured(1)];
        saving = saving || line.contains("list.txt");
        if (saving)
            steps.append({match.captured(1), nth});
    }
    QVERIFY2(steps.size() > 5, qPrintable(QString::number(steps.size())));

    int sawOld = 0;
    int sawNew = 0;
    for (const auto &[name, nth] : steps) {
        const QString step = QStringLiteral("%1 #%2").arg(name).arg(nth);
        QVERIFY(prepare());
        const QString action =
            fault == u"KILL" ? QStringLiteral("signal=KILL") : QStringLiteral("error=") + fault;
        QVERIFY(save({"-f", "-o", "/dev/null", "-e",
                      QStringLiteral("inject=%1:%2:when=%3").arg(name, action).arg(nth)}));
        // What the program does at its next start.
        finishInterruptedSaves();
        const QByteArray now = contents(path);
        QVERIFY2(now == old || now == fresh,
                 qPrintable(step + QStringLiteral(": %1 bytes").arg(now.size())));
        (now == old ? sawOld : sawNew)++;
        if (inPlace)
            QVERIFY2(contents(link) == now, qPrintable(step));
        // A temporary file the system will not remove stays; nothing can mend that.
        if (fault != u"KILL" && name != u"unlink") {
            QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
            left.removeAll(QStringLiteral("list.txt"));
            left.removeAll(QStringLiteral("other name"));
            QVERIFY2(left.isEmpty(),
                     qPrintable(step + QStringLiteral(": ") + left.join(QStringLiteral(", "))));
        }
    }
    qInfo("%lld steps: the old list after %d, the new after %d", qint64(steps.size()), sawOld,
          sawNew);
}

QTEST_GUILESS_MAIN(SaveFilesTest)
#include "tst_savefiles.moc"
