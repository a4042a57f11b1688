/*
 * Turns a SyncSummary into the lines shown to the user, each in English or Persian as
 * UserText::pick chooses. The first lines give the directory's and then the address book's counts
 * of contacts added, changed and deleted, with the deleted names. These are followed by one line
 * for all conflicts and one line for each skipped card. A summary with nothing in it gives a
 * single line saying so.
 */
#include "sync/SyncSummary.h"

#include "store/UserText.h"

namespace {

const QString PersianListSeparator = QStringLiteral("، ");

QString contacts(int count)
{
    // English takes the singular only for 1. Persian uses one form for every count, with Persian
    // digits.
    return UserText::pick(count == 1 ? QStringLiteral("1 contact") : QStringLiteral("%1 contacts").arg(count),
                          QStringLiteral("%1 مخاطب").arg(UserText::persianNumber(count)));
}

QString names(const QStringList& list)
{
    return list.join(UserText::pick(QStringLiteral(", "), PersianListSeparator));
}

// "In the directory: 3 contacts added, 1 changed, 2 deleted (A, B)."
QString sideLine(const SyncSummary::Side& side, const QString& englishPlace, const QString& persianPlace)
{
    QStringList parts;
    if (side.added > 0)
        parts << UserText::pick(QStringLiteral("%1 added").arg(contacts(side.added)),
                                QStringLiteral("%1 افزوده شد").arg(contacts(side.added)));
    if (side.changed > 0)
        parts << UserText::pick(QStringLiteral("%1 changed").arg(contacts(side.changed)),
                                QStringLiteral("%1 تغییر کرد").arg(contacts(side.changed)));
    if (!side.deleted.isEmpty())
        parts << UserText::pick(
            QStringLiteral("%1 deleted (%2)").arg(contacts(int(side.deleted.size())), names(side.deleted)),
            QStringLiteral("%1 حذف شد (%2)").arg(contacts(int(side.deleted.size())), names(side.deleted)));
    // A side with nothing to report gives an empty string, which lines() drops.
    if (parts.isEmpty())
        return {};
    return UserText::pick(QStringLiteral("%1: %2.").arg(englishPlace, parts.join(QStringLiteral(", "))),
                          QStringLiteral("%1: %2.").arg(persianPlace, parts.join(PersianListSeparator)));
}

} // namespace

bool SyncSummary::nothingChanged() const
{
    // Covers every field that lines() prints. A field left out here would let a sync that changed
    // only that field be reported as having changed nothing.
    return directory.added == 0 && directory.changed == 0 && directory.deleted.isEmpty() && book.added == 0 &&
           book.changed == 0 && book.deleted.isEmpty() && conflicts.isEmpty() && skipped.isEmpty();
}

QStringList SyncSummary::lines() const
{
    if (nothingChanged())
        return {UserText::pick(QStringLiteral("Both sides were in sync already; nothing changed."),
                               QStringLiteral("دو سو از پیش همگام بودند؛ چیزی تغییر نکرد."))};
    QStringList result;
    // The directory's line comes first, then the address book's, each only if it is not empty.
    for (const QString& line :
         {sideLine(directory, QStringLiteral("In the directory"), QStringLiteral("در این دفترچه")),
          sideLine(book, QStringLiteral("In the address book"), QStringLiteral("در دفترچهٔ نشانی گوشی"))})
        if (!line.isEmpty())
            result << line;
    if (!conflicts.isEmpty())
        result << UserText::pick(
            QStringLiteral("Changed on both sides, the directory's version written and the phone's kept "
                           "(sync-conflicts): %1.")
                .arg(names(conflicts)),
            QStringLiteral("در هر دو سو تغییر کرده بود؛ نسخهٔ این دفترچه نوشته شد و نسخهٔ گوشی نگه داشته "
                           "شد: %1.")
                .arg(names(conflicts)));
    // Each skipped card gets a line of its own rather than a shared list.
    for (const QString& card : skipped)
        result << UserText::pick(QStringLiteral("Skipped: %1").arg(card),
                                 QStringLiteral("کنار گذاشته شد: %1").arg(card));
    return result;
}
