#pragma once

#include <QString>

#include <functional>
#include <memory>

class QWidget;

// Answers the next modal widget the application shows: from a zero-time timer that looks
// again until one appears, so the test never blocks on a box. The widget's window title
// and, for message boxes, text are kept for the test to check.
class ModalAnswer {
public:
    using Action = std::function<void(QWidget *modal)>;

    // The default action presses the box's default button (or accepts a dialog).
    explicit ModalAnswer(Action action = {});
    ~ModalAnswer();

    bool answered() const;
    QString title() const;
    QString text() const;
    int icon() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
