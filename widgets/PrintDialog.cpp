/*
 * Shows a print dialog for pages 1 to pageCount, or hands the printer to an answer set in advance
 * instead.
 */
#include "widgets/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>
#include <utility>

bool PrintDialog::ask(QPrinter& printer, QWidget* parent, int pageCount)
{
    if (s_nextAnswer) {
        // Cleared before the answer runs, so only one call skips the dialog.
        const Answer answer = std::exchange(s_nextAnswer, nullptr);
        return answer(printer);
    }
    QPrintDialog dialog(&printer, parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, pageCount);
    return dialog.exec() == QDialog::Accepted;
}

void PrintDialog::setNextAnswer(Answer answer)
{
    s_nextAnswer = std::move(answer);
}
