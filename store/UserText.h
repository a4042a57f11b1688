#pragma once

#include <QString>

// The program speaks Persian in its windows and English on the command line. A
// text the store or the exchange code makes for the user is given in both, and
// the one that fits the running program is shown.
class UserText
{
public:
    // Set by the windows' application object at start-up.
    static void setPersian(bool persian);
    static bool persian();

    // `persian` in the windows, `english` elsewhere. Numbers in the Persian text are
    // given in Persian digits by the caller (persianDigits), paths and names as they are.
    static QString pick(const QString& english, const QString& persian);

    // A path, an address or a fingerprint as it goes into a sentence: in the windows
    // between LRI and PDI, so that it keeps its left-to-right order inside Persian
    // text (a path's first slash stays at its start); on the command line as it is.
    static QString leftToRightPart(const QString& text);

    // Western digits 0-9 as Persian digits ۰-۹; everything else unchanged.
    static QString persianDigits(const QString& text);
    // A number as a Persian reader writes it: Persian digits, thousands grouped.
    static QString persianNumber(qint64 number);
};
