#include "exchange/ContactImport.h"

#include "data/ContactColumns.h"
#include "exchange/ContactIdentity.h"
#include "exchange/QuotedText.h"
#include "store/Connection.h"
#include "store/DatabaseError.h"
#include "store/UserText.h"

namespace {

// A contact filed without a group in its file goes here unless told otherwise.
const QString NoGroupName = QStringLiteral("بدون گروه");
// Told how far the import is every this many records.
constexpr int ProgressStep = 100;

// Where a number without a column of its own goes, the first empty one.
QStringList freeNumberColumns()
{
    using namespace ContactColumns;
    return {name(Mobil), name(Company), name(Home), name(Fax)};
}

// The record's columns, with what has no column of its own put into an empty one
// where it fits; what was put where and what was left out is counted in summary.
QHash<QString, QString> placedTexts(const ContactRecord& record, ContactExchange::Summary& summary)
{
    QHash<QString, QString> texts = record.texts;
    const QString factory = ContactColumns::name(ContactColumns::Factory);
    using Kind = ContactRecord::Extra::Kind;
    for (const ContactRecord::Extra& extra : record.extras) {
        QString column;
        if (extra.kind == Kind::Telephone) {
            for (const QString& free : freeNumberColumns()) {
                if (texts.value(free).isEmpty()) {
                    column = free;
                    break;
                }
            }
        } else if (extra.kind == Kind::Organisation && texts.value(factory).isEmpty()) {
            column = factory;
        }
        if (column.isEmpty() || extra.value.isEmpty()) {
            ++summary.dropped[QuotedText::start(extra.label)];
        } else {
            texts.insert(column, extra.value);
            ++summary.placed[QuotedText::start(extra.label) + QStringLiteral(" -> ") + column];
        }
    }
    return texts;
}

} // namespace

ContactImport::ContactImport(Connection& connection, const ContactImportOptions& options)
    : m_connection(connection), m_options(options)
{
    m_connection.beginWriting();
    try {
        m_groups.emplace(connection);
        if (!options.allowDuplicates)
            m_known.emplace(connection);
        const QStringList texts = ContactRecord::textColumns();
        m_insert.emplace(connection, QStringLiteral("INSERT INTO Phone (Code, %1) VALUES (?%2)")
                                         .arg(texts.join(QStringLiteral(", ")),
                                              QStringLiteral(", ?").repeated(texts.size())));
    } catch (const DatabaseError&) {
        if (m_connection.inTransaction())
            m_connection.execute(QStringLiteral("ROLLBACK"));
        throw;
    }
}

ContactImport::~ContactImport()
{
    m_insert.reset();
    // Some failures end the transaction by themselves; then there is nothing to undo.
    if (m_connection.inTransaction()) {
        try {
            m_connection.execute(QStringLiteral("ROLLBACK"));
        } catch (const DatabaseError&) {
            // A connection lost meanwhile has ended the transaction with it.
        }
    }
}

void ContactImport::add(const ContactRecord& record, int total)
{
    if (m_options.progress && m_seen % ProgressStep == 0 && !m_options.progress(m_seen, total))
        throw DatabaseError(
            UserText::pick(QStringLiteral("the import was given up."),
                           QStringLiteral("آوردن نشانی‌ها کنار گذاشته شد.")));
    ++m_seen;
    ContactExchange::Summary counted;
    const QHash<QString, QString> placed = placedTexts(record, counted);
    // A group the record names but the database lacks is made here; its
    // contact cannot be there already, so it is stored.
    QVariant code = m_groups->codeFor(record);
    const QString identity = ContactIdentity::of(placed);
    if (m_known && m_known->contains(code, identity)) {
        ++m_summary.duplicatesSkipped;
        return;
    }
    for (auto it = counted.placed.cbegin(); it != counted.placed.cend(); ++it)
        m_summary.placed[it.key()] += it.value();
    for (auto it = counted.dropped.cbegin(); it != counted.dropped.cend(); ++it)
        m_summary.dropped[it.key()] += it.value();

    if (code.isNull()) {
        m_summary.fallbackGroup = m_options.fallbackGroup.isEmpty() ? NoGroupName : m_options.fallbackGroup;
        code = m_groups->codeOfNamed(m_summary.fallbackGroup);
        ++m_summary.filedUnderFallback;
    }
    if (m_known)
        m_known->add(code, identity);
    static const QStringList texts = ContactRecord::textColumns();
    m_insert->reset();
    m_insert->bind(1, code);
    for (qsizetype i = 0; i < texts.size(); ++i)
        m_insert->bind(int(i) + 2, placed.value(texts[i]));
    m_insert->step();
    ++m_summary.contactsAdded;
}

ContactExchange::Summary ContactImport::commit()
{
    m_insert.reset();
    m_connection.execute(QStringLiteral("COMMIT"));
    m_summary.groupsCreated = m_groups->created();
    return m_summary;
}
