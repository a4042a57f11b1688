#pragma once

#include "widgets/Form.h"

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

// While it lives, counts every window of type T that comes up and closes it once
// its event loop runs; for windows that must not come up, without waiting for them.
template <typename T> class WindowCloser : public QObject
{
public:
    WindowCloser() { qApp->installEventFilter(this); }

    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (auto* window = qobject_cast<T*>(watched); window && event->type() == QEvent::Show) {
            ++shown;
            QTimer::singleShot(0, window, [window] { window->close(); });
        }
        return false;
    }
};
