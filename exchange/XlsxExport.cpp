#include "exchange/XlsxExport.h"

#include "exchange/ContactExchange.h"
#include "exchange/ContactTable.h"
#include "exchange/NewFileWriter.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"

#include <QDir>
#include <QFile>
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

// The workbook being written: closing it writes the file and frees it, also after an error.
class Workbook
{
public:
    explicit Workbook(const QString& path, const QString& shownPath) : m_shown(shownPath)
    {
        // Each row goes to a temporary file as it is written, its strings inline,
        // so that the workbook is never held whole.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
        if (!m_workbook)
            fail(m_shown, LXW_ERROR_CREATING_XLSX_FILE);
    }
    ~Workbook()
    {
        if (m_workbook)
            workbook_close(m_workbook);
    }
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    lxw_workbook* get() const { return m_workbook; }
    void close()
    {
        const lxw_error closed = workbook_close(std::exchange(m_workbook, nullptr));
        if (closed != LXW_NO_ERROR)
            fail(m_shown, closed);
    }
    void check(lxw_error error) const
    {
        if (error != LXW_NO_ERROR)
            fail(m_shown, error);
    }

private:
    lxw_workbook* m_workbook = nullptr;
    QString m_shown;
};

} // namespace

int XlsxExport::write(const QString& database, const QString& file)
{
    Connection connection;
    connection.open(database);
    // The workbook is made under a hidden name beside `file`, which it gets once whole.
    NewFileWriter written(file);
    Workbook workbook(written.partialPath(), file);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook.get(), "دفتر تلفن");
    worksheet_right_to_left(sheet);
    // The text number format keeps what a user types into these cells text too.
    lxw_format* text = workbook_add_format(workbook.get());
    format_set_num_format(text, "@");
    const QStringList header = ContactTable::header();
    workbook.check(worksheet_set_column(sheet, 0, lxw_col_t(header.size() - 1), 16, text));
    lxw_row_t row = 0;
    // Rows are written in order, each as it is read: the sheet keeps no earlier row.
    const auto writeRow = [&](const QStringList& cells) {
        for (qsizetype c = 0; c < cells.size(); ++c)
            if (!cells[c].isEmpty())
                workbook.check(
                    worksheet_write_string(sheet, row, lxw_col_t(c), cells[c].toUtf8().constData(), text));
        ++row;
    };
    writeRow(header);
    ContactExchange::eachContact(
        connection, [&](const ContactRecord& record) { writeRow(ContactTable::cellsOf(record)); });
    workbook.close();
    written.putInPlace();
    return int(row - 1);
}
