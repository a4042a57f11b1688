#pragma once

#include <functional>

class QPrinter;
class QWidget;

// The print dialog, through which tests answer in advance instead of showing
// it, as they answer file dialogs and message boxes.
class PrintDialog
{
public:
    // What the user chose in the dialog, set on a printer.
    using Answer = std::function<bool(QPrinter& printer)>;

    // Asks where and what to print of pages 1 to pageCount, offering a page
    // range and the current page; false when the user gives up.
    static bool ask(QPrinter& printer, QWidget* parent, int pageCount);

    // The next dialog is not shown: answer sets the printer as the user would
    // and returns whether they printed.
    static void setNextAnswer(Answer answer);

private:
    static inline Answer s_nextAnswer;
};
