// The list saved on Windows, under Wine: in code page 1254 on a Turkish PC, through a new file
// put in the old one's place; every failure Windows' own message, and the old list whole.
#include "FileContents.h"
#include "ListFile.h"
#include "SystemError.h"
#include "TestMain.h"

#include <QDir>
#include <QTemporaryDir>

#include <stdexcept>

#include <windows.h>

namespace {

const QString kList = QStringLiteral("GELEN VERİ YOK !\r\nPort Açıldı.\r\n");
// What a Turkish Windows writes: İ as DD, ç as E7, ı as FD; no byte-order mark.
const QByteArray kListIn1254 = "GELEN VER\xDD YOK !\r\nPort A\xE7\xFDld\xFD.\r\n";
const QByteArray kOld = "the old list\r\n";

void write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const wchar_t *native(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

} // namespace

class SaveWindowsTest : public QObject {
    Q_OBJECT
private slots:
    void writesTheCodePage_data();
    void writesTheCodePage();
    void keepsTheOldListOnAFailure_data();
    void keepsTheOldListOnAFailure();
    void keepsTheOldListOnAFullDisk();
};

void SaveWindowsTest::writesTheCodePage_data()
{
    QTest::addColumn<bool>("existed");
    QTest::newRow("a new file") << false;
    QTest::newRow("an old list replaced") << true;
}

void SaveWindowsTest::writesTheCodePage()
{
    QFETCH(bool, existed);
    QVERIFY2(GetACP() == 1254, "this suite runs as a Turkish PC does, under tr_TR");
    QTemporaryDir dir;
    const QString path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("liste.txt")));
    if (existed)
        write(path, kOld + kOld + kOld);
    saveListFile(path, kList);
    QCOMPARE(contents(path), kListIn1254);
    // Nothing else is left beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("liste.txt")});
}

void SaveWindowsTest::keepsTheOldListOnAFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("error"); // Windows' code, whose text ends the message
    QTest::newRow("a read-only file") << "read-only" << int(ERROR_ACCESS_DENIED);
    QTest::newRow("a file another program holds") << "held" << int(ERROR_SHARING_VIOLATION);
    QTest::newRow("a folder of that name") << "folder" << int(ERROR_ACCESS_DENIED);
    QTest::newRow("a folder that is not there") << "no folder" << int(ERROR_PATH_NOT_FOUND);
}

// "Cannot create file "PATH". <Windows' text>", and whatever was there stays as it was.
void SaveWindowsTest::keepsTheOldListOnAFailure()
{
    QFETCH(QString, kind);
    QFETCH(int, error);
    QTemporaryDir dir;
    QString path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("liste.txt")));
    HANDLE held = INVALID_HANDLE_VALUE;
    if (kind == u"read-only" || kind == u"held")
        write(path, kOld);
    if (kind == u"read-only")
        QVERIFY(SetFileAttributesW(native(path), FILE_ATTRIBUTE_READONLY));
    if (kind == u"held") {
        held = CreateFileW(native(path), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        QVERIFY(held != INVALID_HANDLE_VALUE);
    }
    if (kind == u"folder")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("liste.txt")));
    if (kind == u"no folder")
        path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("yok/liste.txt")));

    QString message;
    try {
        saveListFile(path, kList);
    } catch (const std::runtime_error &failure) {
        message = QString::fromUtf8(failure.what());
    }
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    SetFileAttributesW(native(path), FILE_ATTRIBUTE_NORMAL);
    QCOMPARE(message,
             QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemErrorText(error)));
    if (kind == u"read-only" || kind == u"held")
        QCOMPARE(contents(path), kOld);
    if (kind == u"folder")
        QVERIFY(QFileInfo(path).isDir());
    if (kind == u"no folder")
        QVERIFY(!QFileInfo::exists(path));
    // No temporary file left behind.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(),
             kind == u"folder" || kind == u"no folder" ? 0 : 1);
}

// with_full_drive.sh gives a full drive with an old list on it.
void SaveWindowsTest::keepsTheOldListOnAFullDisk()
{
    const QString drive = qEnvironmentVariable("VEZORA_FULL_DRIVE");
    if (drive.isEmpty())
        QSKIP("needs a full drive: run by with_full_drive.sh");
    const QString path = drive + QStringLiteral("liste.txt");
    QCOMPARE(contents(path), kOld);
    QString message;
    try {
        saveListFile(path, kList.repeated(1000));
    } catch (const std::runtime_error &failure) {
        message = QString::fromUtf8(failure.what());
    }
    QCOMPARE(message, QStringLiteral("Stream write error"));
    QCOMPARE(contents(path), kOld);
    // Nothing of the attempt is left to take the little room there is.
    QCOMPARE(QDir(drive).entryList(QDir::Files),
             (QStringList{QStringLiteral("filler"), QStringLiteral("liste.txt")}));
}

VEZORA_TEST_MAIN(SaveWindowsTest)
#include "tst_savewindows.moc"
