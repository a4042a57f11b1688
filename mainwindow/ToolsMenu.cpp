/*
 * Adds the tools menu to the main window's menu bar and carries out its commands: importing and
 * exporting contacts in several formats, backing up and restoring the database file, setting the
 * envelope sender, and setting up and running the phone sync. Every action is wrapped by
 * ErrorBox::slot, and the long work runs through BackgroundWork while only the database path, as a
 * string, crosses into it. After work that can change the file, reopenShownDatasets rereads the
 * lists in Browse state. A QTimer drives automatic syncs, and m_syncing keeps a manual sync and a
 * timed one from overlapping.
 */
#include "mainwindow/ToolsMenu.h"

#include "data/SenderAddress.h"
#include "data/UnitDM.h"
#include "exchange/ContactExchange.h"
#include "exchange/DatabaseBackup.h"
#include "exchange/DatabaseRestore.h"
#include "exchange/OriginalFile.h"
#include "exchange/XlsxExport.h"
#include "mainwindow/PhoneSyncDialog.h"
#include "mainwindow/SenderAddressDialog.h"
#include "store/QueryDataset.h"
#include "store/SolarDate.h"
#include "store/Statement.h"
#include "store/TableDataset.h"
#include "store/UserText.h"
#include "sync/PasswordStore.h"
#include "sync/PhoneSync.h"
#include "sync/SyncSettings.h"
#include "widgets/BackgroundWork.h"
#include "widgets/ErrorBox.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <exception>

namespace {

const QString MenuCaption = QStringLiteral("ابزار");
const QString ImportVCardCaption = QStringLiteral("آوردن نشانی‌ها از vCard…");
const QString ImportCsvCaption = QStringLiteral("آوردن نشانی‌ها از CSV…");
const QString ImportVCardFolderCaption =
    QStringLiteral("آوردن نشانی‌ها از پوشه‌ای از vCardها…");
const QString ImportLdifCaption =
    QStringLiteral("آوردن نشانی‌ها از LDIF (تاندربرد)…");
const QString ImportMdbCaption =
    // The file's extension is set apart, or its dot would stand at its right end.
    QStringLiteral(
        "آوردن نشانی‌ها از پرونده برنامه قدیمی (\u2066.mdb\u2069)…");
const QString ExportVCardCaption = QStringLiteral("بردن نشانی‌ها به vCard…");
const QString ExportCsvCaption = QStringLiteral("بردن نشانی‌ها به CSV…");
const QString ExportLdifCaption =
    QStringLiteral("بردن نشانی‌ها به LDIF (تاندربرد)…");
const QString ExportXlsxCaption =
    QStringLiteral("بردن نشانی‌ها به صفحه‌گسترده (xlsx)…");
const QString BackupCaption = QStringLiteral("پشتیبان‌گیری…");
const QString MdbFilter = QStringLiteral("Access (*.mdb);;* (*)");
const QString ImportingText = QStringLiteral("آوردن نشانی‌ها: %1 از %2");
const QString ReadingText = QStringLiteral("خواندن پرونده…");
const QString WritingText = QStringLiteral("نوشتن پرونده…");
const QString VCardFilter = QStringLiteral("vCard (*.vcf *.vcard);;* (*)");
const QString CsvFilter = QStringLiteral("CSV (*.csv *.txt);;* (*)");
const QString LdifFilter = QStringLiteral("LDIF (*.ldif *.ldi);;* (*)");
const QString XlsxFilter = QStringLiteral("Excel (*.xlsx);;* (*)");
const QString BackupFilter = QStringLiteral("دفتر تلفن (*.mdb);;* (*)");
const QString ExportedText = QStringLiteral("%1 نشانی در %2 نوشته شد.");
const QString BackedUpText = QStringLiteral("پشتیبان در %1 نوشته شد.");
const QString RestoreCaption = QStringLiteral("بازگردانی از پشتیبان…");
const QString RestoreQuestion = QStringLiteral(
    "همهٔ گروه‌ها و نشانی‌های دفتر تلفن با آنچه در پشتیبان %1 است "
    "جایگزین "
    "شود؟\n"
    "دفتر کنونی پیش از آن در پرونده %2 نگه داشته می‌شود.");
const QString RestoredText =
    QStringLiteral("دفتر تلفن از پشتیبان %1 بازگردانده شد.\nدفتر پیش از بازگردانی در %2 نگه داشته شد.");
const QString SenderCaption = QStringLiteral("نشانی فرستنده…");
const QString SetUpSyncCaption = QStringLiteral("همگام‌سازی با گوشی…");
const QString SyncNowCaption = QStringLiteral("همگام‌سازی اکنون");
const QString SyncingText = QStringLiteral("همگام‌سازی: %1 از %2");
const QString ConnectingText = QStringLiteral("پیوستن به کارگزار…");
const QString NotSetUpText = QStringLiteral(
    "همگام‌سازی با گوشی هنوز برپا نشده است.\nاز منوی «ابزار» "
    "فرمان "
    "«همگام‌سازی با گوشی…» را "
    "برگزینید.");
const QString SyncRunningText = QStringLiteral(
    "همگام‌سازی دیگری در کار است؛ پس از پایان آن دوباره "
    "بخواهید.");
const QString PasswordInFileText = QStringLiteral(
    "این رایانه نگهدارنده رمزی (Secret Service یا KWallet) ندارد؛ گذرواژه در پرونده %1 نگه داشته شد "
    "که تنها کاربر شما می‌تواند آن را بخواند.");
constexpr int MillisecondsPerMinute = 60 * 1000;

// What the file dialogs of a format say and offer.
struct Dialog
{
    QString importCaption;
    QString exportCaption;
    QString filter;
    QString suggestedName;
};

// Ldif breaks out to the shared return after the switch. That return also covers any value outside
// the three named ones, so every path yields a Dialog.
Dialog dialogOf(ContactExchange::Format format)
{
    switch (format) {
    case ContactExchange::Format::VCard:
        return {ImportVCardCaption, ExportVCardCaption, VCardFilter, QStringLiteral("contacts.vcf")};
    case ContactExchange::Format::Csv:
        return {ImportCsvCaption, ExportCsvCaption, CsvFilter, QStringLiteral("contacts.csv")};
    case ContactExchange::Format::Ldif:
        break;
    }
    return {ImportLdifCaption, ExportLdifCaption, LdifFilter, QStringLiteral("contacts.ldif")};
}

QString databasePath()
{
    return DM->ADOConnection.path();
}

// After an import or a sync the windows show the file as it is now; a row being
// typed in is left alone. The contacts are read again on a thread of their own while
// the lists show the rows they showed; the groups are few.
void reopenShownDatasets()
{
    // Unlike readListsAgain, this tests for Browse rather than Active and leaves QueryDetail
    // alone. The groups are closed and reopened, while the contacts and queries use refresh.
    if (DM->TableGroup->state() == Dataset::State::Browse) {
        DM->TableGroup->Close();
        DM->TableGroup->Open();
    }
    if (DM->TableSabt->state() == Dataset::State::Browse)
        DM->TableSabt->refresh();
    for (QueryDataset* dataset : {DM->QuerySearch, DM->QueryMaster, DM->ADOQuery2}) {
        if (dataset->state() == Dataset::State::Browse)
            dataset->refresh();
    }
}

// The directory's groups by name, in the order of their codes.
QStringList groupNames()
{
    // Ordered by Code, so the dialog's group list follows code order. A name stored twice appears
    // twice.
    Statement names(DM->ADOConnection, QStringLiteral("SELECT Name FROM Grp ORDER BY Code"));
    QStringList groups;
    while (names.step())
        groups << names.text(0);
    return groups;
}

} // namespace

// The window is the parent, so this object lives as long as the window does. m_window also parents
// every dialog it opens.
ToolsMenu::ToolsMenu(QMenuBar* menuBar, QWidget* window) : QObject(window), m_window(window)
{
    m_menu = menuBar->addMenu(MenuCaption);
    m_menu->setObjectName(QStringLiteral("ToolsMenu"));
    m_menu->addAction(ImportVCardCaption, this, ErrorBox::slot(this, &ToolsMenu::importVCard));
    m_menu->addAction(ImportVCardFolderCaption, this, ErrorBox::slot(this, &ToolsMenu::importVCardFolder));
    m_menu->addAction(ImportCsvCaption, this, ErrorBox::slot(this, &ToolsMenu::importCsv));
    m_menu->addAction(ImportLdifCaption, this, ErrorBox::slot(this, &ToolsMenu::importLdif));
    m_menu->addAction(ImportMdbCaption, this, ErrorBox::slot(this, &ToolsMenu::importOriginal));
    m_menu->addSeparator();
    m_menu->addAction(ExportVCardCaption, this, ErrorBox::slot(this, &ToolsMenu::exportVCard));
    m_menu->addAction(ExportCsvCaption, this, ErrorBox::slot(this, &ToolsMenu::exportCsv));
    m_menu->addAction(ExportLdifCaption, this, ErrorBox::slot(this, &ToolsMenu::exportLdif));
    m_menu->addAction(ExportXlsxCaption, this, ErrorBox::slot(this, &ToolsMenu::exportSpreadsheet));
    m_menu->addSeparator();
    m_menu->addAction(BackupCaption, this, ErrorBox::slot(this, &ToolsMenu::backUp));
    m_menu->addAction(RestoreCaption, this, ErrorBox::slot(this, &ToolsMenu::restore));
    m_menu->addSeparator();
    m_menu->addAction(SenderCaption, this, ErrorBox::slot(this, &ToolsMenu::setSender));
    m_menu->addSeparator();
    m_menu->addAction(SetUpSyncCaption, this, ErrorBox::slot(this, &ToolsMenu::setUpPhoneSync));
    m_menu->addAction(SyncNowCaption, this, ErrorBox::slot(this, &ToolsMenu::syncNow));

    // Only scheduleAutomaticSync starts the timer; until it is called, no timed sync runs.
    connect(&m_automaticSync, &QTimer::timeout, this, &ToolsMenu::syncAutomatically);
}

// Read once at start-up. With no kept settings the timer stays stopped, and a read error is shown
// by ErrorBox without leaving this call.
void ToolsMenu::startAutomaticSync()
{
    ErrorBox::run([this] {
        if (const std::optional<SyncSettings> settings = SyncSettings::read(DM->ADOConnection))
            scheduleAutomaticSync(settings->intervalMinutes);
    });
}

void ToolsMenu::importVCard()
{
    // The format travels as an int and is cast back to ContactExchange::Format in importFrom.
    importFrom(int(ContactExchange::Format::VCard));
}

void ToolsMenu::importCsv()
{
    importFrom(int(ContactExchange::Format::Csv));
}

void ToolsMenu::importVCardFolder()
{
    // An empty path means the user cancelled.
    const QString folder = FileDialog::openFolder(m_window, ImportVCardFolderCaption);
    if (folder.isEmpty())
        return;
    // The path is read before the work starts, so the background lambda only uses a string.
    const QString database = databasePath();
    // The folder goes where importFrom passes a file, with VCard as the format.
    importWithProgress([&](const ContactImportOptions& options) {
        return ContactExchange::importFile(database, folder, ContactExchange::Format::VCard, options);
    });
}

void ToolsMenu::importLdif()
{
    importFrom(int(ContactExchange::Format::Ldif));
}

void ToolsMenu::exportLdif()
{
    exportTo(int(ContactExchange::Format::Ldif));
}

void ToolsMenu::exportVCard()
{
    exportTo(int(ContactExchange::Format::VCard));
}

void ToolsMenu::exportCsv()
{
    exportTo(int(ContactExchange::Format::Csv));
}

void ToolsMenu::importFrom(int format)
{
    const auto exchange = ContactExchange::Format(format);
    const Dialog dialog = dialogOf(exchange);
    const QString file = FileDialog::openFile(m_window, dialog.importCaption, dialog.filter);
    if (file.isEmpty())
        return;
    const QString database = databasePath();
    importWithProgress([&](const ContactImportOptions& options) {
        return ContactExchange::importFile(database, file, exchange, options);
    });
}

void ToolsMenu::importOriginal()
{
    const QString file = FileDialog::openFile(m_window, ImportMdbCaption, MdbFilter);
    if (file.isEmpty())
        return;
    // The old file is read into records on the calling thread before the progress box appears;
    // only storing the records runs in the background.
    const QList<ContactRecord> contacts = OriginalFile::contacts(file);
    const QString database = databasePath();
    importWithProgress([&](const ContactImportOptions& options) {
        return ContactExchange::importRecords(database, contacts, options);
    });
}

void ToolsMenu::importWithProgress(
    const std::function<ContactExchange::Summary(const ContactImportOptions&)>& import)
{
    // The box shows the reading, then how many contacts are stored, and giving it up
    // adds nothing.
    ContactExchange::Summary summary;
    BackgroundWork::run(m_window, {ImportingText, ReadingText},
                        [&](const BackgroundWork::Progress& progress) {
                            ContactImportOptions options;
                            options.progress = progress;
                            summary = import(options);
                        });
    // Reached only when run returns normally. If it throws, the reread and the summary are
    // skipped, and the error goes to the slot's ErrorBox.
    reopenShownDatasets();
    // Each line of the summary becomes one line of the message.
    MessageBox::information(summary.lines().join(u'\n'));
}

void ToolsMenu::exportWithProgress(const std::function<int()>& exportFile, const QString& file)
{
    // Written on a thread of its own, a contact at a time, while the windows go on.
    int count = 0;
    BackgroundWork::run(m_window, {WritingText, WritingText},
                        [&](const BackgroundWork::Progress&) { count = exportFile(); });
    // The path is shown with native separators and set apart as a left-to-right part inside the
    // Persian sentence.
    MessageBox::information(ExportedText.arg(UserText::persianNumber(count),
                                             UserText::leftToRightPart(QDir::toNativeSeparators(file))));
}

void ToolsMenu::exportTo(int format)
{
    const auto exchange = ContactExchange::Format(format);
    const Dialog dialog = dialogOf(exchange);
    const QString file =
        FileDialog::saveFile(m_window, dialog.exportCaption, dialog.filter, dialog.suggestedName);
    if (file.isEmpty())
        return;
    const QString database = databasePath();
    // The lambda returns the count of contacts written, which exportWithProgress puts into the
    // message.
    exportWithProgress([&] { return ContactExchange::exportFile(database, file, exchange); }, file);
}

void ToolsMenu::exportSpreadsheet()
{
    const QString file =
        FileDialog::saveFile(m_window, ExportXlsxCaption, XlsxFilter, QStringLiteral("contacts.xlsx"));
    if (file.isEmpty())
        return;
    const QString database = databasePath();
    exportWithProgress([&] { return XlsxExport::write(database, file); }, file);
}

void ToolsMenu::backUp()
{
    // Named by the solar date and time, a new backup never meets an older one; a name
    // the user picks again is replaced once the dialog asked.
    const QString suggested =
        QStringLiteral("dbphone-%1.mdb").arg(solar_file_stamp(QDateTime::currentDateTime()));
    // The replace question is left to the file dialog, so the backup is then written with Replace.
    const QString file = FileDialog::saveOrReplaceFile(m_window, BackupCaption, BackupFilter, suggested);
    if (file.isEmpty())
        return;
    DatabaseBackup::run(databasePath(), file, DatabaseBackup::Existing::Replace);
    MessageBox::information(BackedUpText.arg(UserText::leftToRightPart(QDir::toNativeSeparators(file))));
}

void ToolsMenu::restore()
{
    const QString database = databasePath();
    // A server's directory is not restored from a file: the reason comes before any dialog.
    DatabaseRestore::checkDirectory(database);
    const QString backup = FileDialog::openFile(m_window, RestoreCaption, BackupFilter);
    if (backup.isEmpty())
        return;
    // The chosen file is checked before the question, so a file that cannot be used is refused
    // without asking.
    DatabaseRestore::checkBackup(database, backup);
    // The kept copy's path is fixed now, so the question, the restore and the final message all
    // name the same file.
    const QString keptCopy = DatabaseRestore::keptCopyPath(database, QDateTime::currentDateTime());
    const auto shown = [](const QString& path) {
        return UserText::leftToRightPart(QDir::toNativeSeparators(path));
    };
    // No is the default answer, so Enter alone leaves the directory as it is.
    if (MessageBox::questionNoByDefault(RestoreQuestion.arg(shown(backup), shown(keptCopy))) !=
        QMessageBox::Yes)
        return;
    DatabaseRestore::run(database, backup, keptCopy);
    reopenShownDatasets();
    MessageBox::information(RestoredText.arg(shown(backup), shown(keptCopy)));
}

void ToolsMenu::setSender()
{
    // The kept sender fills the dialog; Cancel writes nothing.
    SenderAddressDialog dialog(m_window, SenderAddress::read(DM->ADOConnection));
    if (dialog.exec() == QDialog::Accepted)
        SenderAddress::write(DM->ADOConnection, dialog.sender());
}

void ToolsMenu::setUpPhoneSync()
{
    const std::optional<SyncSettings> kept = SyncSettings::read(DM->ADOConnection);
    // The password is looked up only when settings were kept, keyed by their server and user.
    const QString keptPassword = kept ? PasswordStore::load(kept->server, kept->user) : QString();
    // With nothing kept, a default SyncSettings fills the dialog.
    PhoneSyncDialog dialog(m_window, kept.value_or(SyncSettings()), keptPassword, groupNames());
    if (dialog.exec() != QDialog::Accepted)
        return;
    const SyncSettings settings = dialog.settings();
    // The password first: settings without it would be a set-up that cannot sync.
    if (PasswordStore::save(settings.server, settings.user, dialog.password()) == PasswordStore::Place::File)
        MessageBox::information(PasswordInFileText.arg(
            UserText::leftToRightPart(QDir::toNativeSeparators(PasswordStore::fileLocation()))));
    // The settings are stored and the timer is rescheduled from the new interval. A sync then runs
    // at once with the password just typed, not one read back from the store.
    SyncSettings::write(DM->ADOConnection, settings);
    scheduleAutomaticSync(settings.intervalMinutes);
    syncWithProgress(dialog.password());
}

void ToolsMenu::syncNow()
{
    const std::optional<SyncSettings> settings = SyncSettings::read(DM->ADOConnection);
    // With no settings, the password is left empty and the check below reports that the sync is
    // not set up.
    const QString password = settings ? PasswordStore::load(settings->server, settings->user) : QString();
    // A server that asks for no user asks for no password either.
    if (!settings || (password.isEmpty() && !settings->user.isEmpty())) {
        MessageBox::information(NotSetUpText);
        return;
    }
    syncWithProgress(password);
}

void ToolsMenu::syncWithProgress(const QString& password)
{
    // The timer's sync waits in an event loop in which the menu still answers.
    if (m_syncing) {
        MessageBox::information(SyncRunningText);
        return;
    }
    m_syncing = true;
    // The guard clears the flag however the method leaves, including when BackgroundWork::run
    // throws.
    const auto done = qScopeGuard([this] { m_syncing = false; });
    const QString database = databasePath();
    SyncSummary summary;
    BackgroundWork::run(m_window, {SyncingText, ConnectingText},
                        [&](const BackgroundWork::Progress& progress) {
                            summary = PhoneSync::run(database, password, progress);
                        });
    reopenShownDatasets();
    MessageBox::information(summary.lines().join(u'\n'));
}

void ToolsMenu::syncAutomatically()
{
    // A timeout that arrives while a sync runs is dropped silently; the next timeout tries again.
    if (m_syncing)
        return;
    m_syncing = true;
    const auto done = qScopeGuard([this] { m_syncing = false; });
    try {
        // Another desk may have changed the interval, or taken the set-up away.
        const std::optional<SyncSettings> settings = SyncSettings::read(DM->ADOConnection);
        // Rescheduling first means a removed set-up, or an interval of 0, stops the timer even
        // though this run then returns.
        scheduleAutomaticSync(settings ? settings->intervalMinutes : 0);
        const QString password = settings ? PasswordStore::load(settings->server, settings->user) : QString();
        if (!settings || (password.isEmpty() && !settings->user.isEmpty()))
            return;
        const QString database = databasePath();
        SyncSummary summary;
        BackgroundWork::runQuietly([&](const BackgroundWork::Progress& progress) {
            summary = PhoneSync::run(database, password, progress);
        });
        // A run that got through re-arms the failure message, so the next failure after a success
        // is shown again.
        m_automaticFailureShown = false;
        // A sync that changed nothing rereads nothing and shows nothing.
        if (summary.nothingChanged())
            return;
        reopenShownDatasets();
        MessageBox::information(summary.lines().join(u'\n'));
    } catch (...) {
        // Shown once, not every few minutes until the server is back.
        if (!m_automaticFailureShown)
            ErrorBox::show(std::current_exception());
        m_automaticFailureShown = true;
    }
}

void ToolsMenu::scheduleAutomaticSync(int minutes)
{
    // Zero or a negative value turns automatic sync off.
    if (minutes <= 0) {
        m_automaticSync.stop();
        return;
    }
    // Starting the timer restarts its countdown, so it is started only when stopped or when the
    // interval changed. For example, 15 minutes is 900000 ms: the same 15 read again at each
    // timeout leaves the running timer alone. The largest offered value, 1440 minutes, is 86400000
    // ms and fits in an int.
    if (!m_automaticSync.isActive() || m_automaticSync.interval() != minutes * MillisecondsPerMinute)
        m_automaticSync.start(minutes * MillisecondsPerMinute);
}
