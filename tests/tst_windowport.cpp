// The window on a real Windows port, under Wine: the operator's port name and click open
// \\.\COM1, where a simulated indicator sends, and what it sends is listed, cleaned, judged with
// the Turkish decimal comma and saved in code page 1254. Run by with_scale_on_com1.sh.
#include "CalcEdit.h"
#include "DwVezoraU.h"
#include "FileContents.h"
#include "ListFile.h"
#include "MemoEdit.h"
#include "TestMain.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

class WindowPortTest : public QObject {
    Q_OBJECT
private slots:
    void listsAndJudgesWhatComes();
};

void WindowPortTest::listsAndJudgesWhatComes()
{
    TDwVezora w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.ComboBox1->setEditText(QStringLiteral("COM1"));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(w.Memo1->text().endsWith(QStringLiteral("Port Açıldı.\r\n")));
    // Wine hands a pseudo-terminal's bytes over a few at a time, so readings are often pieces
    // of two frames (whatever number they make); one that comes whole is listed and judged as
    // on Windows.
    QTRY_VERIFY_WITH_TIMEOUT(w.lblMemo3->text() == QStringLiteral("1,234") &&
                                 w.lblUyum->text() == QStringLiteral("Programa Uyumludur."),
                             60'000);
    // Listed as it came, line end and all.
    QVERIFY(w.Memo1->text().contains(QStringLiteral("   1.234kg\r")));
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(w.Memo1->text().endsWith(QStringLiteral("Port Kapandı.\r\n")));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("liste.txt"));
    saveListFile(path, w.Memo1->text());
    const QByteArray saved = contents(path);
    QVERIFY(saved.startsWith("GELEN VER\xDD YOK !\r\nPort A\xE7\xFDld\xFD.\r\n"));
    QVERIFY(saved.endsWith("Port Kapand\xFD.\r\n"));
}

VEZORA_TEST_MAIN(WindowPortTest)
#include "tst_windowport.moc"
