#pragma once

// What the benchmark programs share: figures printed the same in every locale, and the real
// window opened on a scale's pseudo-terminal.

#include "DwVezoraU.h"
#include "PseudoTerminal.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QString>

#include <cstdio>

// QString::asprintf writes numbers the same in every locale; printf would follow the C
// locale the toolkit took from the environment ("6101,0" under tr_TR).
template <typename... Args> void print(const char *format, Args... args)
{
    std::fputs(QString::asprintf(format, args...).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// Offscreen unless the caller chose a platform; call before the application object exists.
inline void offscreenUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Shows the window with its port box on the scale and opens the port.
inline void openOnScale(TDwVezora &window, const PseudoTerminal &scale,
                        const QString &rate = QStringLiteral("9600"))
{
    window.ComboBox1->setEditText(scale.slavePath());
    window.ComboBox2->setEditText(rate);
    window.show();
    window.Button1->click();
}
