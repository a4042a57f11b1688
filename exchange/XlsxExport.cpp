#include "exchange/XlsxExport.h"

#include "exchange/ContactExchange.h"
#include "exchange/ContactTable.h"
#include "exchange/NewFile.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace {

[[noreturn]] void fail(const QString& file, lxw_error error)
{
    const QString shown = QDir::toNativeSeparators(file);
    const QString reason = QString::fromUtf8(lxw_strerror(error));
    throw DatabaseError(UserText::pick(
        QStringLiteral("Cannot write the workbook %1: %2").arg(shown, reason),
        QStringLiteral("کارپوشهٔ %1 نوشته نشد: %2").arg(UserText::leftToRightPart(shown), reason)));
}

// Builds the workbook at `path`, which libxlsxwriter creates by itself.
void build(const QString& path, const QList<ContactRecord>& records)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    if (!workbook)
        fail(path, LXW_ERROR_CREATING_XLSX_FILE);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "دفتر تلفن");
    worksheet_right_to_left(sheet);
    // The text number format keeps what a user types into these cells text too.
    lxw_format* text = workbook_add_format(workbook);
    format_set_num_format(text, "@");
    const QStringList header = ContactTable::header();
    lxw_error error = worksheet_set_column(sheet, 0, lxw_col_t(header.size() - 1), 16, text);
    QList<QStringList> rows{header};
    for (const ContactRecord& record : records)
        rows << ContactTable::cellsOf(record);
    for (qsizetype r = 0; r < rows.size() && error == LXW_NO_ERROR; ++r)
        for (qsizetype c = 0; c < rows[r].size() && error == LXW_NO_ERROR; ++c)
            if (!rows[r][c].isEmpty())
                error = worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c),
                                               rows[r][c].toUtf8().constData(), text);
    // Closing writes the file and frees the workbook, also after an error.
    const lxw_error closed = workbook_close(workbook);
    if (error != LXW_NO_ERROR || closed != LXW_NO_ERROR)
        fail(path, error != LXW_NO_ERROR ? error : closed);
}

} // namespace

int XlsxExport::write(const QString& database, const QString& file)
{
    Connection connection;
    connection.open(database);
    const QList<ContactRecord> records = ContactExchange::load(connection);
    // The workbook is made aside, so that only a whole one reaches `file`.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        throw DatabaseError(UserText::pick(QStringLiteral("Cannot make a temporary folder: %1"),
                                           QStringLiteral("پوشهٔ موقتی ساخته نشد: %1"))
                                .arg(scratch.errorString()));
    const QString built = scratch.filePath(QStringLiteral("contacts.xlsx"));
    build(built, records);
    QFile workbook(built);
    if (!workbook.open(QIODevice::ReadOnly))
        throw DatabaseError(
            UserText::pick(QStringLiteral("Cannot read the workbook just made: %1"),
                           QStringLiteral("کارپوشهٔ تازه‌ساخته خوانده نشد: %1"))
                .arg(workbook.errorString()));
    NewFile::write(file, workbook.readAll());
    return int(records.size());
}
