#pragma once

// What the benchmark programs share: figures printed the same in every locale, and the real
// window opened on a scale's pseudo-terminal.

#include "DwVezoraU.h"
#include "PseudoTerminal.h"
#include "WrapButton.h"

#include <QComboBox>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdio>
#include <unistd.h>

// QString::asprintf writes numbers the same in every locale; printf would follow the C
// locale the toolkit took from the environment ("6101,0" under tr_TR).
template <typename... Args> void print(const char *format, Args... args)
{
    std::fputs(QString::asprintf(format, args...).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// This process's resident memory now, from the kernel's own count.
inline double residentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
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
