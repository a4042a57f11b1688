/*
 * Turns a caught exception into the error message box: show() rethrows the pointer to pick the
 * text by type, and run() wraps one handler.
 */
#include "widgets/ErrorBox.h"

#include "store/DatabaseError.h"
#include "widgets/MessageBox.h"

void ErrorBox::show(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DatabaseError& databaseError) {
        MessageBox::error(databaseError.text());
    } catch (const std::exception& otherError) {
        MessageBox::error(QString::fromUtf8(otherError.what()));
    }
}

bool ErrorBox::run(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (const std::exception&) {
        show(std::current_exception());
        return false;
    }
}
