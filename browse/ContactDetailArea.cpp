/*
 * Creates the contact detail area's eight caption labels and data-field texts in one loop over a
 * fixed table. Each table entry gives both widget names, the caption, the label's right edge and
 * top, the text's rectangle and its column. All vertical positions are relative to `top`, so one
 * table serves every window that calls `build`. The widgets are handed back through the caller's
 * pointers in table order. Each text gets the number menu, which itself checks at right-click
 * whether its field holds a telephone number.
 */
#include "browse/ContactDetailArea.h"

#include "browse/NumberMenu.h"
#include "data/ContactColumns.h"

namespace {
// The area's own captions, which differ from the entry window's.
const QString MobilCaption = QStringLiteral("موبايل :");
const QString FactoryCaption = QStringLiteral("کارخانه :");
const QString CityCaption = QStringLiteral("شهر :");
const QString PishCaption = QStringLiteral("کد شهر :");
const QString PostcodCaption = QStringLiteral("کدپستي :");
const QString Ad1Caption = QStringLiteral("آدرس 1 :");
const QString Ad2Caption = QStringLiteral("آدرس 2 :");
const QString Ad3Caption = QStringLiteral("آدرس 3 :");
} // namespace

void ContactDetailArea::build(QWidget* window, int top, const QFont& labelFont, const QFont& textFont,
                              const std::array<QLabel**, Count>& labels,
                              const std::array<DBText**, Count>& texts)
{
    // One table entry: a label is placed by its right edge because its width comes from its
    // caption, while a text has a fixed rectangle given with `top` taken as 0.
    struct Detail
    {
        const char* labelName;
        QString caption;
        int labelRight;
        int labelTop;
        const char* textName;
        QRect text;
        ContactColumns::Id column;
    };
    // Captions end on the right at the given edge: they size themselves to their text.
    const std::array<Detail, Count> details = {{
        {"Label2", MobilCaption, 782, 0, "DBText1", {480, 0, 249, 19}, ContactColumns::Mobil},
        {"Label3", FactoryCaption, 782, 24, "DBText2", {480, 24, 257, 19}, ContactColumns::Factory},
        {"Label4", CityCaption, 374, 0, "DBText3", {232, 0, 108, 19}, ContactColumns::City},
        {"Label5", PishCaption, 214, 0, "DBText4", {24, 0, 132, 19}, ContactColumns::Pish},
        {"Label6", PostcodCaption, 374, 32, "DBText5", {152, 32, 164, 19}, ContactColumns::Postcod},
        {"Label7", Ad1Caption, 782, 64, "DBText6", {192, 64, 510, 19}, ContactColumns::Ad1},
        {"Label8", Ad2Caption, 782, 88, "DBText7", {176, 92, 526, 19}, ContactColumns::Ad2},
        {"Label9", Ad3Caption, 782, 112, "DBText8", {168, 118, 534, 19}, ContactColumns::Ad3},
    }};
    constexpr int LabelHeight = 24;
    // Both `labels` and `texts` must hold `Count` writable pointers in the table's order; index i
    // fills both of them from the same entry.
    for (int i = 0; i < Count; ++i) {
        const Detail& detail = details[i];
        auto* label = new QLabel(detail.caption, window);
        label->setObjectName(QLatin1String(detail.labelName));
        label->setLayoutDirection(Qt::RightToLeft);
        label->setFont(labelFont);
        // The caption's own width sets x: a caption whose hint is 60 pixels wide with `labelRight`
        // 782 starts at 722, so it ends at 782 whatever the font.
        const int width = label->sizeHint().width();
        // Rows are offset by `top`: with `top` 424 and `labelTop` 24 the label sits at y 448, with
        // a fixed height of 24.
        label->setGeometry(detail.labelRight - width, top + detail.labelTop, width, LabelHeight);
        *labels[i] = label;

        auto* text = new DBText(window);
        text->setObjectName(QLatin1String(detail.textName));
        text->setLayoutDirection(Qt::RightToLeft);
        text->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        text->setFont(textFont);
        // The shift is vertical only: with `top` 424 the factory text at {480, 24} lands at y 448,
        // level with its label.
        text->setGeometry(detail.text.translated(0, top));
        // Only the field name is set here; no data source is given, so the texts show nothing
        // until the caller binds them.
        text->setDataField(ContactColumns::name(detail.column));
        // Every text gets the menu; the menu decides per field whether it applies.
        NumberMenu::attach(text);
        *texts[i] = text;
    }
}
