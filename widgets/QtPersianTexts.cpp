#include "widgets/QtPersianTexts.h"

#include <QLibraryInfo>
#include <cstring>

namespace {

struct SuppliedText
{
    const char* context;
    const char* source;
    const char* persian;
};

// The texts of the file and print dialogs that Qt's Persian translation does not have.
const SuppliedText SuppliedTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "پوشه"},
    {"QPrintSettingsOutput", "Double Sided Printing", "چاپ دورو"},
    {"QPrintSettingsOutput", "Off", "یک‌رو"},
    {"QPrintSettingsOutput", "Long side binding", "دورو، صحافی از لبهٔ بلند"},
    {"QPrintSettingsOutput", "Short side binding", "دورو، صحافی از لبهٔ کوتاه"},
    {"QPrintSettingsOutput", "Pages", "صفحه‌ها"},
};

// Qt's Persian texts the program words otherwise: No as the questions of Persian
// desktops name it, «خير», not «نه».
const SuppliedText ReplacedTexts[] = {
    {"QPlatformTheme", "&No", "&خير"},
};

// The Persian of a text in the table, or an empty text.
template <size_t Size>
QString lookUp(const SuppliedText (&table)[Size], const char* context, const char* source)
{
    for (const SuppliedText& supplied : table) {
        if (std::strcmp(supplied.context, context) == 0 && std::strcmp(supplied.source, source) == 0)
            return QString::fromUtf8(supplied.persian);
    }
    return {};
}

// The standard buttons' texts: QMessageBox's callers show them whole themselves.
const char StandardButtonContext[] = "QPlatformTheme";

bool hasMnemonic(const char* source)
{
    for (const char* at = std::strchr(source, '&'); at; at = std::strchr(at + 2, '&')) {
        if (at[1] != '&' && at[1] != '\0')
            return true;
        if (at[1] == '\0')
            return false;
    }
    return false;
}

} // namespace

QtPersianTexts::QtPersianTexts()
{
    (void)m_qtTranslation.load(QStringLiteral("qtbase_fa"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString QtPersianTexts::translate(const char* context, const char* sourceText, const char* disambiguation,
                                  int n) const
{
    QString text = lookUp(ReplacedTexts, context, sourceText);
    if (text.isEmpty())
        text = m_qtTranslation.translate(context, sourceText, disambiguation, n);
    if (text.isEmpty())
        text = lookUp(SuppliedTexts, context, sourceText);
    if (text.isEmpty() || std::strcmp(context, StandardButtonContext) == 0 || !hasMnemonic(sourceText))
        return text;
    return withoutMnemonic(text);
}

bool QtPersianTexts::isEmpty() const
{
    return false;
}

QString QtPersianTexts::withoutMnemonic(const QString& caption)
{
    QString result;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        result += caption[i];
    }
    return result;
}
