#pragma once

#include "widgets/Application.h"

#include <QTemporaryDir>
#include <QtTest>

// main() of a test program that needs the program's own application object: its
// right-to-left layout, fonts and Qt's Persian texts, as the program has them.
// What the program remembers between runs (the print preview's size) goes to a
// settings folder of the test's own, never to the tester's.
#define PROGRAM_TEST_MAIN(TestClass)                                                                         \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir settings;                                                                              \
        qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());                                                \
        Application application(argc, argv);                                                                 \
        TestClass test;                                                                                      \
        return QTest::qExec(&test, argc, argv);                                                              \
    }
