#include "exchange/ProblemList.h"

#include "store/UserText.h"

QStringList ProblemList::firstOf(QStringList problems)
{
    const qsizetype more = problems.size() - Shown;
    if (more <= 0)
        return problems;
    problems.resize(Shown);
    problems << UserText::pick(
        more == 1 ? QStringLiteral("… and 1 more problem.")
                  : QStringLiteral("… and %1 more problems.").arg(more),
        QStringLiteral("… و %1 مشکل دیگر.").arg(UserText::persianDigits(QString::number(more))));
    return problems;
}
