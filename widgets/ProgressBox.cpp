/*
 * Wraps a QProgressDialog whose label shows counts in Persian digits; delayMs, read by each
 * constructor, sets how long work runs before a box appears, so setDelay affects only boxes built
 * later.
 */
#include "widgets/ProgressBox.h"

#include "store/UserText.h"
#include "widgets/MessageBox.h"

namespace {

int delayMs = 400;

} // namespace

ProgressBox::ProgressBox(QWidget* parent, const QString& text, int total)
    : m_dialog(parent), m_text(text), m_total(total)
{
    m_dialog.setWindowTitle(MessageBox::programName());
    m_dialog.setWindowModality(Qt::WindowModal);
    m_dialog.setLayoutDirection(Qt::RightToLeft);
    // A total of 0 would make the range 0 to 0, which shows a moving bar; 1 keeps a counting one.
    m_dialog.setRange(0, std::max(total, 1));
    m_dialog.setMinimumDuration(delayMs);
}

bool ProgressBox::advance(int done, int shownCount)
{
    m_dialog.setLabelText(
        m_text.contains(QLatin1String("%2"))
            ? m_text.arg(UserText::persianNumber(shownCount), UserText::persianNumber(m_total))
            : m_text.arg(UserText::persianNumber(shownCount)));
    m_dialog.setValue(done);
    return !m_dialog.wasCanceled();
}

bool ProgressBox::advance(int done, int shownCount, int total)
{
    if (total != m_total) {
        m_total = total;
        m_dialog.setRange(0, std::max(total, 1));
    }
    return advance(done, shownCount);
}

bool ProgressBox::waiting(const QString& text)
{
    m_dialog.setLabelText(text);
    // A range of 0 to 0 makes the bar move without a count.
    m_dialog.setRange(0, 0);
    m_dialog.setValue(0);
    return !m_dialog.wasCanceled();
}

void ProgressBox::setDelay(int milliseconds)
{
    delayMs = milliseconds;
}
