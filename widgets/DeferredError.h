#pragma once

#include "widgets/ErrorBox.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <exception>

// Shows an error caught inside Qt's own code (an editor committing its value,
// the selection moving, a window hiding) in the error box once control is back
// in the event loop, so that no error unwinds through Qt and leaves a view
// half-way through an update.
inline void reportWhenIdle(std::exception_ptr error)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [error] { ErrorBox::show(error); }, Qt::QueuedConnection);
}
