#pragma once

#include <QTranslator>

// Qt's own texts in Persian, as its standard dialogs show them in the program: Qt's
// Persian translation, what it leaves in English (the print dialog's double-sided
// printing and page range, the file dialog's folders), and no mnemonic underline, which
// would split the joined letters of a Persian word («نام پرونده», «بازکردن», «چاپ»).
// The standard buttons' texts keep their marker: the message boxes show them whole and
// keep the letter as the button's shortcut.
class QtPersianTexts : public QTranslator
{
public:
    // Reads Qt's Persian translation; without it Qt's texts stay English, but the
    // texts supplied here are still given.
    QtPersianTexts();

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

    // A caption without its mnemonic marker: "&&" stands for one '&'.
    static QString withoutMnemonic(const QString& caption);

private:
    QTranslator m_qtTranslation;
};
