/*
 * Shows an exception's message in a critical box over the active window, titled from the program's
 * path, and waits until OK is pressed.
 */
#include "ErrorDisplay.h"

#include "ErrorText.h"
#include "ExceptionGuard.h"

#include <QApplication>
#include <QMessageBox>

#include <stdexcept>

void showErrorBox(std::exception_ptr error)
{
    QMessageBox box(QMessageBox::Critical, programTitle(QCoreApplication::applicationFilePath()),
                    errorBoxText(messageOf(error)), QMessageBox::Ok, QApplication::activeWindow());
    box.setObjectName(QStringLiteral("ErrorBox"));
    // Device names and readings are text, never markup.
    box.setTextFormat(Qt::PlainText);
    // ApplicationModal blocks input to every window, not only to the parent.
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}
