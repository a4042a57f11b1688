#pragma once

#include <QString>
#include <functional>

class QWidget;

// Long work on a thread of its own while the windows go on painting and the clock
// on running: the caller waits for it in an event loop of its own, and a progress
// box shows how far it is.
class BackgroundWork
{
public:
    // What the work tells now and then: how much of how much is done (a total of 0
    // while its size is not known yet); answered whether to go on.
    using Progress = std::function<bool(int done, int total)>;

    struct Texts
    {
        QString counting; // %1 done of %2, as ProgressBox takes it
        QString waiting;  // while the total is 0
    };

    // Runs work on a thread of its own and waits for it; what it throws is thrown
    // here. The box, standing over parent, gives the user the choice to give up.
    static void run(QWidget* parent, const Texts& texts, const std::function<void(const Progress&)>& work);
    // The same without any box: for work the user did not ask for just now.
    static void runQuietly(const std::function<void(const Progress&)>& work);
};
