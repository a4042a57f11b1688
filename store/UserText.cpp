#include "store/UserText.h"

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

QString UserText::persianDigits(QString text)
{
    for (QChar& c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            c = QChar(u'\u06F0' + (c.unicode() - u'0'));
    }
    return text;
}
