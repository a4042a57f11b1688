#include "widgets/LabeledEdit.h"

#include "store/BidiText.h"
#include "widgets/KeyboardLayout.h"

#include <QKeyEvent>
#include <QLabel>
#include <QValidator>

namespace {

// Text pasted or dropped into a one-line edit keeps to one line: its line
// breaks and tabs become blanks. A number edit's text also holds exactly the
// marks that keep its digit groups in order, whatever typing, deleting or
// pasting left there; the cursor stays after the same typed character.
class OneLineValidator : public QValidator
{
public:
    OneLineValidator(bool keepsDigitGroups, QObject* parent)
        : QValidator(parent), m_keepsDigitGroups(keepsDigitGroups)
    {
    }

    State validate(QString& input, int& position) const override
    {
        for (QChar& character : input) {
            if (character == QLatin1Char('\n') || character == QLatin1Char('\r') ||
                character == QLatin1Char('\t') || character == QChar::LineSeparator ||
                character == QChar::ParagraphSeparator)
                character = QLatin1Char(' ');
        }
        if (m_keepsDigitGroups) {
            const qsizetype typedBefore = BidiText::withoutDirectionMarks(input.left(position)).size();
            input = BidiText::keepDigitGroupsInOrder(BidiText::withoutDirectionMarks(input));
            position = 0;
            for (qsizetype typed = 0; typed < typedBefore; ++position) {
                if (!BidiText::isDirectionMark(input[position]))
                    ++typed;
            }
        }
        return Acceptable;
    }

private:
    bool m_keepsDigitGroups;
};

} // namespace

LabeledEdit::LabeledEdit(const QString& caption, QWidget* parent)
    : QLineEdit(parent), m_label(new QLabel(caption, parent))
{
    setValidator(new OneLineValidator(false, this));
    m_label->setBuddy(this);
    placeLabel();
}

void LabeledEdit::setReadsLeftToRight()
{
    m_readsLeftToRight = true;
    setLayoutDirection(Qt::LeftToRight);
    setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    KeyboardLayout::markTypedInPersian(this);
    const QValidator* oneLine = validator();
    setValidator(new OneLineValidator(true, this));
    delete oneLine;
    // Text already there gets its marks.
    setText(text());
}

QString LabeledEdit::typedText() const
{
    return m_readsLeftToRight ? BidiText::withoutDirectionMarks(text()) : text();
}

void LabeledEdit::keyPressEvent(QKeyEvent* event)
{
    constexpr Qt::KeyboardModifiers Chords = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier;
    if (m_readsLeftToRight && !hasSelectedText() && !(event->modifiers() & Chords)) {
        // The marks are no characters of the number: a key that steps or deletes one
        // character reaches the typed character beyond them.
        const QString shown = text();
        int cursor = cursorPosition();
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Left) {
            while (cursor > 0 && BidiText::isDirectionMark(shown[cursor - 1]))
                --cursor;
        } else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Right) {
            while (cursor < shown.size() && BidiText::isDirectionMark(shown[cursor]))
                ++cursor;
        }
        if (cursor != cursorPosition())
            setCursorPosition(cursor);
    }
    QLineEdit::keyPressEvent(event);
}

void LabeledEdit::moveEvent(QMoveEvent* event)
{
    QLineEdit::moveEvent(event);
    placeLabel();
}

void LabeledEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    placeLabel();
}

void LabeledEdit::placeLabel()
{
    m_label->adjustSize();
    const QRect box = geometry();
    m_label->move(box.right() + 1 + LabelSpacing, box.top() + (box.height() - m_label->height()) / 2);
}
