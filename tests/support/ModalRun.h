#pragma once

#include "platform/Form.h"

#include <QApplication>
#include <QScopeGuard>
#include <QTimer>
#include <functional>

// Runs `interaction` inside the next modal run of `form`, once its event loop runs. Should
// the interaction stop before a button ended the run (a failed check), the run is ended
// so that the test goes on.
inline void duringModalRun(Form* form, const std::function<void()>& interaction)
{
    QTimer::singleShot(0, form, [form, interaction] {
        auto endRun = qScopeGuard([form] {
            if (form->isVisible() && form->ModalResult() == Form::mrNone)
                form->Close();
        });
        interaction();
    });
}

// Hands `check` whichever window runs modally next, sets `ran`, and closes that
// window when it is a form.
inline void duringNextModalRun(const std::function<void(QWidget*)>& check, bool* ran)
{
    QTimer::singleShot(0, [check, ran] {
        QWidget* modal = QApplication::activeModalWidget();
        check(modal);
        *ran = true;
        if (auto* form = qobject_cast<Form*>(modal))
            form->Close();
    });
}
