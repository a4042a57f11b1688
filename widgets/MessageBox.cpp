#include "widgets/MessageBox.h"

#include "widgets/JoinedCaptions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace {

// The boxes' title: Qt's own application name is the command's, "phonebook".
const QString ProgramName = QStringLiteral("دفتر تلفن");

// The result messages were written for left-to-right boxes, with the full stop first
// so that it stood at the left, where a Persian sentence ends. Laid out left to right,
// and still against the icon on the right, they keep it there.
void placeLeadingFullStop(QMessageBox* box, const QString& text)
{
    if (!text.startsWith(QLatin1Char('.')))
        return;
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        label->setLayoutDirection(Qt::LeftToRight);
        label->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
    }
}

// A box sizes itself to its text: a text of megabytes would freeze the program
// while it is laid out and would not fit any screen. Over-long lines and texts
// are cut, with an ellipsis where they were.
QString fittingText(const QString& text)
{
    constexpr qsizetype MaxLineCharacters = 300;
    constexpr qsizetype MaxLines = 40;
    const QChar ellipsis(0x2026);
    QStringList lines;
    qsizetype start = 0;
    while (start <= text.size() && lines.size() < MaxLines) {
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        if (end - start > MaxLineCharacters) {
            qsizetype cut = start + MaxLineCharacters;
            if (text[cut].isLowSurrogate())
                --cut;
            lines << text.mid(start, cut - start) + ellipsis;
        } else {
            lines << text.mid(start, end - start);
        }
        start = end + 1;
    }
    if (start <= text.size())
        lines << ellipsis;
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString MessageBox::programName()
{
    return ProgramName;
}

QMessageBox::StandardButton MessageBox::question(const QString& text)
{
    return ask(QMessageBox::Question, text, {}, QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
}

QMessageBox::StandardButton MessageBox::questionNoByDefault(const QString& text)
{
    return ask(QMessageBox::Question, text, {}, QMessageBox::Yes | QMessageBox::No, QMessageBox::No,
               QMessageBox::No);
}

QMessageBox::StandardButton MessageBox::confirmOkCancel(const QString& text)
{
    return ask(QMessageBox::Question, text, {}, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel,
               QMessageBox::Cancel);
}

void MessageBox::information(const QString& text)
{
    ask(QMessageBox::Information, text, {}, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBox::error(const QString& text, const QString& title)
{
    ask(QMessageBox::Critical, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    s_nextAnswer = answer;
}

QString MessageBox::lastText()
{
    return s_lastText;
}

QMessageBox::Icon MessageBox::lastIcon()
{
    return s_lastIcon;
}

int MessageBox::shownCount()
{
    return s_shownCount;
}

QMessageBox::StandardButton MessageBox::ask(QMessageBox::Icon icon, const QString& fullText,
                                            const QString& title, QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton escapeButton,
                                            QMessageBox::StandardButton defaultButton)
{
    const QString text = fittingText(fullText);
    s_lastText = text;
    s_lastIcon = icon;
    ++s_shownCount;
    if (s_nextAnswer) {
        const QMessageBox::StandardButton answer = *s_nextAnswer;
        s_nextAnswer.reset();
        return answer;
    }

    // Parented to the active window so the box stands over it; should that window be
    // deleted while the box is up, the box goes with it.
    QPointer<QMessageBox> box = new QMessageBox(icon, title.isEmpty() ? ProgramName : title, text, buttons,
                                                QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    box->setLayoutDirection(Qt::RightToLeft);
    box->setEscapeButton(escapeButton);
    if (defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(defaultButton);
    JoinedCaptions::apply(box);
    placeLeadingFullStop(box, text);

    // Escape clicks the escape button; only the title bar's close button (or a close()
    // call) ends the box without any button clicked: the user answered nothing.
    bool answered = false;
    QObject::connect(box, &QMessageBox::buttonClicked, box, [&answered] { answered = true; });

    box->exec();
    if (!box)
        return QMessageBox::Cancel;
    const QMessageBox::StandardButton answer =
        answered ? box->standardButton(box->clickedButton()) : QMessageBox::Cancel;
    delete box;
    return answer;
}
