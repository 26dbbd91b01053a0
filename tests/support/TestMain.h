#pragma once

#include "VezoraApplication.h"

#include <QTest>

// Tests run under the program's own application object, so errors reach the same box.
#define VEZORA_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        VezoraApplication app(argc, argv);                                                         \
        TestClass test;                                                                            \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
