#pragma once

#include <exception>
#include <functional>

// The error box that ends a command the user gave: the text of a DatabaseError (for a
// dataset "<dataset name>: <reason>") or the message of any other exception, in the
// program's error box, after which the handler that failed has stopped and the program
// goes on. Every slot and event handler of the windows runs its work through run(), so
// that no error unwinds through Qt.
class ErrorBox
{
public:
    // Shows error in the box; an exception that is no std::exception goes on.
    static void show(const std::exception_ptr& error);

    // Runs body, the work of one slot or event handler, and shows in the box what it
    // throws. False when body stopped at an error.
    static bool run(const std::function<void()>& body);

    // A slot for connect() that runs receiver's handler through run().
    template <typename Receiver> static auto slot(Receiver* receiver, void (Receiver::*handler)())
    {
        return [receiver, handler] { run([receiver, handler] { (receiver->*handler)(); }); };
    }
};
