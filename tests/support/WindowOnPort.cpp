// The window with its port open, in a process of its own, for a test to end it as a desktop
// does: a signal, the X server going away. Prints "open" once the port is open.
// Usage: window_on_port PORT [toolkit options]

#include "DwVezoraU.h"
#include "MemoEdit.h"
#include "VezoraApplication.h"
#include "WrapButton.h"

#include <QComboBox>

#include <cstdio>

int main(int argc, char *argv[])
{
    VezoraApplication app(argc, argv);
    if (argc < 2)
        return 2;
    TDwVezora window;
    window.show();
    window.ComboBox1->setEditText(QString::fromLocal8Bit(argv[1]));
    window.Button1->click();
    if (!window.Memo1->text().endsWith(QStringLiteral("Port Açıldı.\r\n")))
        return 1;
    std::puts("open");
    std::fflush(stdout);
    return app.exec();
}
