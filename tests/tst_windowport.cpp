// The window on a real Windows port, under Wine on an X display: the operator's port name and
// click open \\.\COM1, where a simulated indicator sends, and what it sends is listed, cleaned,
// judged with the Turkish decimal comma and saved through the system's save dialog in code
// page 1254. Run by with_scale_on_com1.sh.
#include "CalcEdit.h"
#include "DwVezoraU.h"
#include "FileContents.h"
#include "MemoEdit.h"
#include "TestMain.h"
#include "WrapButton.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <string_view>

#include <windows.h>

namespace {

bool isClass(HWND window, std::wstring_view name)
{
    wchar_t kind[32] = {};
    GetClassNameW(window, kind, 32);
    return name == kind;
}

// The system's dialog runs its own message loop on this thread; Qt's timers still fire in it.
HWND shownDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM into) {
            if (!IsWindowVisible(window) || !isClass(window, L"#32770"))
                return TRUE;
            *reinterpret_cast<HWND *>(into) = window;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// The file name box: an edit control of its own or inside a combo box.
HWND fileNameBox(HWND dialog)
{
    for (const int id : {1148 /* cmb13 */, 1152 /* edt1 */}) {
        HWND control = GetDlgItem(dialog, id);
        if (!control)
            continue;
        if (isClass(control, L"Edit"))
            return control;
        if (HWND inner = FindWindowExW(control, nullptr, L"ComboBox", nullptr))
            control = inner;
        if (HWND edit = FindWindowExW(control, nullptr, L"Edit", nullptr))
            return edit;
    }
    return nullptr;
}

// Answers the save dialog as the operator does: the name typed into its box, then Save. With
// no such dialog in half a minute, whatever is modal is closed and nothing is answered.
void typeIntoSaveDialog(const QString &path, bool *answered)
{
    auto *poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [=] {
        const HWND dialog = shownDialog();
        const HWND box = dialog ? fileNameBox(dialog) : nullptr;
        if (!box) {
            if (++*tries < 600)
                return;
            poll->deleteLater();
            if (dialog)
                PostMessageW(dialog, WM_CLOSE, 0, 0);
            else if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        poll->deleteLater();
        SetWindowTextW(box, reinterpret_cast<const wchar_t *>(path.utf16()));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        *answered = true;
    });
    poll->start(50);
}

} // namespace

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
    // Listed as it came, line end and all; letters of code page 1254 as those letters.
    QVERIFY2(w.Memo1->text().contains(QStringLiteral("   1.234kg\r")),
             qPrintable(w.Memo1->text().toUtf8().toPercentEncoding(" .,-:")));
    // (Where a reading ends depends on how Wine groups the bytes: the letters, none of them in
    // the program's own lines, are looked for one by one.)
    QTRY_VERIFY_WITH_TIMEOUT(w.Memo1->text().contains(u'Ş') && w.Memo1->text().contains(u'ğ'),
                             30'000);
    QTest::mouseClick(w.Button1, Qt::LeftButton);
    QVERIFY(w.Memo1->text().endsWith(QStringLiteral("Port Kapandı.\r\n")));

    QTemporaryDir dir;
    const QString path = QDir::toNativeSeparators(dir.filePath(QStringLiteral("liste.txt")));
    bool answered = false;
    typeIntoSaveDialog(path, &answered);
    QTest::mouseClick(w.Button2, Qt::LeftButton);
    QVERIFY(answered);
    const QByteArray saved = contents(path);
    QVERIFY(saved.startsWith("GELEN VER\xDD YOK !\r\nPort A\xE7\xFDld\xFD.\r\n"));
    QVERIFY(saved.endsWith("Port Kapand\xFD.\r\n"));
    for (const char letter : {'\xDE', '\xF0'})
        QVERIFY(saved.contains(letter));
}

VEZORA_TEST_MAIN(WindowPortTest)
#include "tst_windowport.moc"
