#pragma once

#include "app/Startup.h"
#include "mainwindow/UnitMain.h"
#include "tests/support/TestDatabase.h"

#include <QDir>

// The whole program on a fresh database, as start-up leaves it just before
// the event loop: every window, the data module and the reports exist, the
// splash is gone. Rows given to the database are in place before start-up.
class TestProgram
{
public:
    explicit TestProgram(const std::function<void(TestDatabase&)>& fill = {})
    {
        if (fill)
            fill(m_store);
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(m_store.folder());
        OpenedFromMain = 0; // as at the start of the program
        CreateProgramObjects();
        CloseSplash();
    }

    ~TestProgram()
    {
        DestroyProgramObjects();
        QDir::setCurrent(m_previousFolder);
    }

    TestDatabase& store() { return m_store; }

private:
    TestDatabase m_store;
    QString m_previousFolder;
};
