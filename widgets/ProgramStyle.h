#pragma once

#include <QProxyStyle>

// Qt's style as the program's right-to-left windows need it. The buttons of
// message boxes and of Qt's file and print dialogs go without their pictures:
// with one, Qt draws a right-to-left caption against the button's left edge,
// far from its picture.
class ProgramStyle : public QProxyStyle
{
public:
    // Over `base`, or over the desktop's own style when none is given; takes `base`.
    explicit ProgramStyle(QStyle* base = nullptr);

    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
};
