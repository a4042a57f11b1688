/*
 * Keeps one process-wide flag, set by setPersian, that every other function here reads to choose
 * the Persian or English form of a text, or to wrap a run between LRI and PDI.
 */
#include "store/UserText.h"

#include "store/Digits.h"

#include <QLocale>

namespace {

bool speaksPersian = false;

} // namespace

void UserText::setPersian(bool persian)
{
    speaksPersian = persian;
}

bool UserText::persian()
{
    return speaksPersian;
}

QString UserText::pick(const QString& english, const QString& persian)
{
    return speaksPersian ? persian : english;
}

QString UserText::persianDigits(const QString& text)
{
    return Digits::persian(text);
}

QString UserText::persianNumber(qint64 number)
{
    return QLocale(QLocale::Persian, QLocale::Iran).toString(number);
}

QString UserText::leftToRightPart(const QString& text)
{
    return persian() ? QChar(0x2066) + text + QChar(0x2069) : text;
}
