/*
 * Answers a modal widget from the event loop: the constructor queues a look at shared state, which
 * retries on zero-time timers until a modal widget is active, records its title and, for message
 * boxes, text and icon, then runs the action or accepts a dialog.
 */
#include "ModalAnswer.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

struct ModalAnswer::State : std::enable_shared_from_this<State> {
    Action action;
    bool answered = false;
    bool cancelled = false;
    QString title;
    QString text;
    int icon = 0;

    void look()
    {
        if (cancelled)
            return;
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal) {
            // The timer holds a shared pointer, so the state outlives the ModalAnswer and retries
            // continue until cancelled.
            QTimer::singleShot(0, [self = shared_from_this()] { self->look(); });
            return;
        }
        answered = true;
        title = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            text = box->text();
            icon = box->icon();
        }
        if (action)
            action(modal);
        else if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->accept();
    }
};

ModalAnswer::ModalAnswer(Action action) : m_state(std::make_shared<State>())
{
    m_state->action = std::move(action);
    QTimer::singleShot(0, [state = m_state] { state->look(); });
}

ModalAnswer::~ModalAnswer()
{
    // Queued timers keep the state alive, but their next look returns at once.
    m_state->cancelled = true;
}

bool ModalAnswer::answered() const
{
    return m_state->answered;
}
QString ModalAnswer::title() const
{
    return m_state->title;
}
QString ModalAnswer::text() const
{
    return m_state->text;
}
int ModalAnswer::icon() const
{
    return m_state->icon;
}
