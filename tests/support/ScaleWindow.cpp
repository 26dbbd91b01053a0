/*
 * Builds the real window with a pseudo-terminal scale, its clock fixed at kMoment. Helpers click
 * Button1 while catching any modal box, send a chunk and wait until it is handled, and read the
 * log after the opening lines.
 */
#include "ScaleWindow.h"

#include "CommPort.h"
#include "DwVezoraU.h"
#include "MemoEdit.h"
#include "ModalAnswer.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

const QDateTime ScaleWindow::kMoment(QDate(2026, 3, 7), QTime(14, 5, 9));

ScaleWindow::ScaleWindow(const QString &portName) : w(std::make_unique<TDwVezora>())
{
    w->setClock([] { return kMoment; });
    // The adapter's settle time after a close has its own test; here it only waits.
    port()->setCloseSettleMs(0);
    w->ComboBox1->setEditText(portName.isEmpty() ? scale.slavePath() : portName);
    w->show();
}

ScaleWindow::~ScaleWindow() = default;

CommPort *ScaleWindow::port() const
{
    return w->findChild<CommPort *>(QStringLiteral("cpTartim"));
}

QString ScaleWindow::clickButton1()
{
    ModalAnswer box;
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    return box.answered() ? box.text() : QString();
}

bool ScaleWindow::send(const QByteArray &chunk)
{
    QSignalSpy handled(port(), &CommPort::RxChar);
    scale.write(chunk);
    // Both conditions are needed: the signal can fire before all bytes are read, and an empty
    // queue can come before the window handles them.
    return QTest::qWaitFor([&] { return handled.count() > 0 && scale.queued() == 0; });
}

QString ScaleWindow::logSinceOpen() const
{
    const QString start = QStringLiteral("GELEN VERİ YOK !\r\nPort Açıldı.\r\n");
    const QString log = w->Memo1->text();
    // The marker makes a failed comparison show that the port never opened.
    return log.startsWith(start) ? log.mid(start.size()) : QStringLiteral("<not opened>");
}
