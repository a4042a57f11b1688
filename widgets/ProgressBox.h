#pragma once

#include <QProgressDialog>
#include <QString>

// A window-modal progress box for long work that the user may give up: it
// appears only when the work outlasts a short delay, carries the program's
// name, and shows its counts in Persian digits.
class ProgressBox
{
public:
    // text holds %1 (and %2 for the total, where there is one).
    ProgressBox(QWidget* parent, const QString& text, int total);

    // Shows done of the total; answers whether to go on.
    bool advance(int done, int shownCount);
    // The same, with the total learnt on the way.
    bool advance(int done, int shownCount, int total);
    // Shows text over a moving bar, for work whose size is not known yet; answers
    // whether to go on.
    bool waiting(const QString& text);
    void close() { m_dialog.reset(); }
    bool wasCanceled() const { return m_dialog.wasCanceled(); }

    // How long work runs before its box shows (400 ms).
    static void setDelay(int milliseconds);

private:
    QProgressDialog m_dialog;
    QString m_text;
    int m_total;
};
