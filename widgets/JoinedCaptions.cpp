/*
 * Drops the mnemonic underline from message box button captions but keeps its key as the button's
 * shortcut, for each box as it is shown.
 */
#include "widgets/JoinedCaptions.h"

#include "widgets/QtPersianTexts.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMessageBox>

void JoinedCaptions::apply(QMessageBox* box)
{
    for (QAbstractButton* button : box->buttons()) {
        const QString caption = button->text();
        // Captions without '&' have no mnemonic and stay as they are.
        if (!caption.contains(QLatin1Char('&')))
            continue;
        button->setText(QtPersianTexts::withoutMnemonic(caption));
        button->setShortcut(QKeySequence::mnemonic(caption));
    }
}

bool JoinedCaptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QMessageBox*>(watched))
            apply(box);
    }
    return QObject::eventFilter(watched, event);
}
