#pragma once

#include "widgets/Application.h"

#include <QtTest>

// main() of a test program that needs the program's own application object: its
// right-to-left layout, fonts and Qt's Persian texts, as the program has them.
#define PROGRAM_TEST_MAIN(TestClass)                                                                         \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        Application application(argc, argv);                                                                 \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
