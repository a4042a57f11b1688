#pragma once

#include <QPoint>
#include <QString>
#include <QUrl>

class DBGrid;
class DBText;
class Dataset;
class QWidget;

// The menu a telephone number offers where the windows show one (the number cells of
// a grid, the detail texts): copy it, call it or send it a message through the
// desktop's tel: and sms: handlers (a phone linked with KDE Connect or GSConnect takes
// them), or show its contact as a code a phone's camera reads.
class NumberMenu
{
public:
    // Right-click, or the menu key, on a number cell of grid.
    static void attach(DBGrid* grid);
    // Right-click, or the menu key, on text while it shows a number.
    static void attach(DBText* text);

    // The number as a link dials it: its digits as 0 to 9 from any of the three sets, a
    // leading + kept, an extension after a letter left out; empty without a digit.
    static QString dialledForm(const QString& number);
    static QUrl callLink(const QString& number);
    static QUrl messageLink(const QString& number);

private:
    static bool isTelephoneField(const QString& fieldName);
    // Pops up the menu for number, shown by owner for the current row of contacts.
    static void popUp(QWidget* owner, const QPoint& globalPosition, const QString& number,
                      const Dataset& contacts);
};
