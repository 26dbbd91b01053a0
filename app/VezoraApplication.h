#pragma once

#include <QApplication>

// The application object: installs the central error display and the window font.
class VezoraApplication : public QApplication {
public:
    // Makes ready for Turkish text what the toolkit's base class needs first, then starts it.
    VezoraApplication(int &argc, char **argv);
    ~VezoraApplication() override;

    // Last line of defence: anything thrown past a handler still reaches the error box.
    bool notify(QObject *receiver, QEvent *event) override;
};
