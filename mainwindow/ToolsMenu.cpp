#include "mainwindow/ToolsMenu.h"

#include "data/UnitDM.h"
#include "exchange/ContactExchange.h"
#include "exchange/DatabaseBackup.h"
#include "exchange/OriginalFile.h"
#include "exchange/XlsxExport.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"
#include "widgets/ErrorBox.h"
#include "widgets/FileDialog.h"
#include "widgets/MessageBox.h"
#include "widgets/ProgressBox.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

namespace {

const QString MenuCaption = QStringLiteral("ابزار");
const QString ImportVCardCaption = QStringLiteral("آوردن نشانی‌ها از vCard…");
const QString ImportCsvCaption = QStringLiteral("آوردن نشانی‌ها از CSV…");
const QString ImportVCardFolderCaption =
    QStringLiteral("آوردن نشانی‌ها از پوشه‌ای از vCardها…");
const QString ImportLdifCaption =
    QStringLiteral("آوردن نشانی‌ها از LDIF (تاندربرد)…");
const QString ImportMdbCaption =
    QStringLiteral("آوردن نشانی‌ها از پرونده برنامه قدیمی (.mdb)…");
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
// How often the box shows how far an import is.
constexpr int ProgressIntervalMs = 50;
const QString VCardFilter = QStringLiteral("vCard (*.vcf *.vcard);;* (*)");
const QString CsvFilter = QStringLiteral("CSV (*.csv *.txt);;* (*)");
const QString LdifFilter = QStringLiteral("LDIF (*.ldif *.ldi);;* (*)");
const QString XlsxFilter = QStringLiteral("Excel (*.xlsx);;* (*)");
const QString BackupFilter = QStringLiteral("دفتر تلفن (*.mdb);;* (*)");
const QString ExportedText = QStringLiteral("%1 نشانی در %2 نوشته شد.");
const QString BackedUpText = QStringLiteral("پشتیبان در %1 نوشته شد.");

// What the file dialogs of a format say and offer.
struct Dialog
{
    QString importCaption;
    QString exportCaption;
    QString filter;
    QString suggestedName;
};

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

// After an import the windows show the file as it is now.
void reopenShownDatasets()
{
    for (Dataset* dataset : std::initializer_list<Dataset*>{DM->TableSabt, DM->TableGroup, DM->QuerySearch,
                                                            DM->QueryMaster, DM->ADOQuery2}) {
        if (dataset->Active()) {
            dataset->Close();
            dataset->Open();
        }
    }
}

} // namespace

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
}

void ToolsMenu::importVCard()
{
    importFrom(int(ContactExchange::Format::VCard));
}

void ToolsMenu::importCsv()
{
    importFrom(int(ContactExchange::Format::Csv));
}

void ToolsMenu::importVCardFolder()
{
    const QString folder = FileDialog::openFolder(m_window, ImportVCardFolderCaption);
    if (folder.isEmpty())
        return;
    const QString database = databasePath();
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
    const QList<ContactRecord> contacts = OriginalFile::contacts(file);
    const QString database = databasePath();
    importWithProgress([&](const ContactImportOptions& options) {
        return ContactExchange::importRecords(database, contacts, options);
    });
}

void ToolsMenu::importWithProgress(
    const std::function<ContactExchange::Summary(const ContactImportOptions&)>& import)
{
    // The file is read and stored on a thread of its own, so that the windows go on
    // painting, and the clock on running, from its first byte; the box shows the
    // reading, then how many contacts are stored, and giving it up adds nothing.
    ProgressBox progress(m_window, ImportingText, 0);
    std::atomic<int> done = 0;
    std::atomic<int> total = 0;
    std::atomic<bool> givenUp = false;
    ContactImportOptions options;
    options.progress = [&](int doneNow, int totalNow) {
        total = totalNow;
        done = doneNow;
        return !givenUp;
    };
    ContactExchange::Summary summary;
    std::exception_ptr failure;
    QEventLoop loop;
    std::thread worker([&] {
        try {
            summary = import(options);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    QTimer shown;
    connect(&shown, &QTimer::timeout, this, [&] {
        const bool goOn = total == 0 ? progress.waiting(ReadingText) : progress.advance(done, done, total);
        givenUp = givenUp || !goOn;
    });
    shown.start(ProgressIntervalMs);
    loop.exec();
    worker.join();
    progress.close();
    if (failure)
        std::rethrow_exception(failure);
    reopenShownDatasets();
    MessageBox::information(summary.lines().join(u'\n'));
}

void ToolsMenu::showExported(int count, const QString& file)
{
    MessageBox::information(ExportedText.arg(QLocale(QLocale::Persian, QLocale::Iran).toString(count),
                                             QDir::toNativeSeparators(file)));
}

void ToolsMenu::exportTo(int format)
{
    const auto exchange = ContactExchange::Format(format);
    const Dialog dialog = dialogOf(exchange);
    const QString file =
        FileDialog::saveFile(m_window, dialog.exportCaption, dialog.filter, dialog.suggestedName);
    if (file.isEmpty())
        return;
    showExported(ContactExchange::exportFile(databasePath(), file, exchange), file);
}

void ToolsMenu::exportSpreadsheet()
{
    const QString file =
        FileDialog::saveFile(m_window, ExportXlsxCaption, XlsxFilter, QStringLiteral("contacts.xlsx"));
    if (file.isEmpty())
        return;
    showExported(XlsxExport::write(databasePath(), file), file);
}

void ToolsMenu::backUp()
{
    const QString file =
        FileDialog::saveFile(m_window, BackupCaption, BackupFilter, QStringLiteral("dbphone-backup.mdb"));
    if (file.isEmpty())
        return;
    DatabaseBackup::run(databasePath(), file);
    MessageBox::information(BackedUpText.arg(QDir::toNativeSeparators(file)));
}
