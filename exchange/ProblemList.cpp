/*
 * Gathers user-facing problem texts and the shared wording for line-numbered reasons, bad group
 * codes and empty files, in English or Persian as UserText picks.
 */
#include "exchange/ProblemList.h"

#include "store/UserText.h"

QString ProblemList::atLine(int line, const QString& reason)
{
    return UserText::pick(QStringLiteral("line %1: %2").arg(line).arg(reason),
                          QStringLiteral("سطر %1: %2").arg(UserText::persianNumber(line), reason));
}

QString ProblemList::notWholeGroupCode(const QString& quotedValue)
{
    return UserText::pick(QStringLiteral("the group code '%1' is not a whole number."),
                          QStringLiteral("کد گروه «%1» عدد درستی نیست."))
        .arg(quotedValue);
}

QString ProblemList::noContacts()
{
    return UserText::pick(QStringLiteral("the file holds no contacts."),
                          QStringLiteral("پرونده هیچ مخاطبی ندارد."));
}

QStringList ProblemList::firstOf(QStringList problems)
{
    // For 23 problems this gives the first 20 and then "… and 3 more problems."
    const qsizetype rest = problems.size() - Shown;
    if (rest <= 0)
        return problems;
    problems.resize(Shown);
    return problems << more(rest);
}

void ProblemList::add(const QString& problem)
{
    if (m_first.size() < Shown)
        m_first << problem;
    ++m_count;
}

QStringList ProblemList::lines() const
{
    // m_count counts every problem added, while m_first stops at Shown, so the count line reports
    // those that were dropped.
    return m_count > Shown ? m_first + QStringList{more(m_count - Shown)} : m_first;
}

QString ProblemList::more(qsizetype count)
{
    // English picks singular or plural; the Persian wording needs only the number, in Persian
    // digits.
    return UserText::pick(
        count == 1 ? QStringLiteral("… and 1 more problem.")
                   : QStringLiteral("… and %1 more problems.").arg(count),
        QStringLiteral("… و %1 مشکل دیگر.").arg(UserText::persianDigits(QString::number(count))));
}
