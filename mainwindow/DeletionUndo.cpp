/*
 * Undoes the last deletion that DeletedRows kept on the shared connection and reports the outcome
 * in a message box. run turns each refusal outcome into its own message and returns without
 * touching the windows. Only a restore that went through rereads the groups, the contacts and the
 * open query lists, then names how many of each came back. The caption and the Ctrl+Z test are
 * static helpers the callers use for their menu item and key handling.
 */
#include "mainwindow/DeletionUndo.h"

#include "data/DeletedRows.h"
#include "data/UnitDM.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "store/UserText.h"
#include "widgets/MessageBox.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

const QString Caption = QStringLiteral("برگرداندن حذف");
const QString NothingMessage = QStringLiteral("حذفی برای برگرداندن نیست.");
const QString ContactsPart = QStringLiteral("%1 شخص");
const QString GroupsPart = QStringLiteral("%1 گروه");
const QString PartsJoiner = QStringLiteral(" و ");
const QString RestoredMessage = QStringLiteral("%1 برگردانده شد.");
const QString RowTakenMessage =
    QStringLiteral("«%1» برگردانده نشد: شمارهٔ ردیف %2 را اکنون شخص دیگری دارد. هیچ چیز برگردانده نشد.");
const QString CodeTakenMessage =
    QStringLiteral("گروه «%1» برگردانده نشد: کد گروه %2 را اکنون گروه دیگری دارد. هیچ چیز برگردانده نشد.");

// Joins only the non-zero counts: 3 contacts and 0 groups gives one part, while 2 contacts and 1
// group gives both parts joined by PartsJoiner. With both counts zero, the sentence is filled with
// an empty string.
QString restoredText(const DeletedRows::Restore& restored)
{
    QStringList parts;
    if (restored.contacts > 0)
        parts << ContactsPart.arg(UserText::persianNumber(restored.contacts));
    if (restored.groups > 0)
        parts << GroupsPart.arg(UserText::persianNumber(restored.groups));
    return RestoredMessage.arg(parts.join(PartsJoiner));
}

} // namespace

QString DeletionUndo::caption()
{
    return Caption;
}

bool DeletionUndo::isUndoKey(const QKeyEvent* key)
{
    // Only Ctrl alone qualifies: Ctrl+Shift+Z or Ctrl+Alt+Z compare unequal to ControlModifier and
    // are not the undo key.
    return key->key() == Qt::Key_Z && key->modifiers() == Qt::ControlModifier;
}

void DeletionUndo::run()
{
    // A DeletedRows is built on the shared connection for each call. The returned Restore carries
    // the outcome together with the counts, the name and the taken number that the messages use.
    const DeletedRows::Restore restored = DeletedRows(DM->ADOConnection).restoreLast();
    switch (restored.outcome) {
    case DeletedRows::Restore::Outcome::NothingKept:
        MessageBox::information(NothingMessage);
        return;
    // The refusal cases return before readListsAgain, so the lists stay as they were shown, and
    // only the name and the number already in use are reported.
    case DeletedRows::Restore::Outcome::RowTaken:
        MessageBox::information(
            RowTakenMessage.arg(restored.name, UserText::persianDigits(QString::number(restored.taken))));
        return;
    case DeletedRows::Restore::Outcome::CodeTaken:
        MessageBox::information(
            CodeTakenMessage.arg(restored.name, UserText::persianDigits(QString::number(restored.taken))));
        return;
    case DeletedRows::Restore::Outcome::Restored:
        break;
    }
    // Reached only for Restored: the lists are read again before the counts are shown.
    readListsAgain();
    MessageBox::information(restoredText(restored));
}

void DeletionUndo::readListsAgain()
{
    // Groups before their members: the display by group reads a group's members
    // for the group current in its list.
    if (DM->TableGroup->Active()) {
        DM->TableGroup->Close();
        DM->TableGroup->Open();
    }
    // The contacts are read again on a thread of their own; the lists show their rows
    // until the new ones are in.
    if (DM->TableSabt->Active())
        DM->TableSabt->refresh();
    // Query lists that are closed are skipped, and each open one is refreshed in turn.
    for (QueryDataset* rows : {DM->QuerySearch, DM->ADOQuery2, DM->QueryMaster, DM->QueryDetail}) {
        if (rows->Active())
            rows->refresh();
    }
}
