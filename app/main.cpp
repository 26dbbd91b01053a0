#include "DwVezoraU.h"
#include "VezoraApplication.h"

int main(int argc, char *argv[])
{
    VezoraApplication app(argc, argv);
    TDwVezora window;
    window.show();
    return app.exec();
}
