#include "data/UnitDM.h"

#include "data/ContactColumns.h"
#include "data/Schema.h"
#include "data/StoreLocation.h"
#include "store/DataSource.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"

namespace {

// Gives dataset a field for each column of a contact, in stored order, with numbers
// read left to right. The join of contacts with their groups reads its group code as
// Code and both tables' names, the group's first.
void addContactFields(Dataset* dataset, bool withGroupName = false)
{
    for (const ContactColumn& column : ContactColumns::all()) {
        QString fieldName = column.name;
        if (withGroupName && column.name == ContactColumns::name(ContactColumns::Name)) {
            dataset->addField(dataset->Name() + QStringLiteral("GrpName"), QStringLiteral("Grp.Name"));
            fieldName = QStringLiteral("Phone.Name");
        }
        Field* field = dataset->addField(dataset->Name() + QString(fieldName).remove(u'.'), fieldName);
        field->setReadsLeftToRight(column.readsLeftToRight);
    }
}

void addGroupFields(Dataset* dataset)
{
    for (const QString& column : Schema::groupColumns())
        dataset->addField(dataset->Name() + column, column);
}

} // namespace

TDM* DM = nullptr;

TDM::TDM(QObject* parent) : TDM(StoreLocation::chosen(), parent) {}

TDM::TDM(const QString& databasePath, QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DM"));
    DataSourceGroup = new DataSource(QStringLiteral("DataSourceGroup"), this);
    DataSourceSearch = new DataSource(QStringLiteral("DataSourceSearch"), this);
    DataSourceMaster = new DataSource(QStringLiteral("DataSourceMaster"), this);
    DataSourceDetail = new DataSource(QStringLiteral("DataSourceDetail"), this);
    TableSabt = new TableDataset(QStringLiteral("TableSabt"), ADOConnection, QStringLiteral("Phone"), this);
    TableGroup = new TableDataset(QStringLiteral("TableGroup"), ADOConnection, QStringLiteral("Grp"), this);

    QuerySearch = new QueryDataset(QStringLiteral("QuerySearch"), ADOConnection, this);
    QuerySearch->SQL.Add(QStringLiteral("select *"));
    QuerySearch->SQL.Add(QStringLiteral("from phone"));
    // In Persian order also from a file whose columns were declared without a collation.
    QuerySearch->SQL.Add(QStringLiteral("\rorder by name collate nocase"));

    QueryMaster = new QueryDataset(QStringLiteral("QueryMaster"), ADOConnection, this);
    QueryMaster->SQL.Add(QStringLiteral("select *"));
    QueryMaster->SQL.Add(QStringLiteral("from grp"));
    QueryMaster->SQL.Add(QString());

    QueryDetail = new QueryDataset(QStringLiteral("QueryDetail"), ADOConnection, this);
    QueryDetail->SQL.Add(QStringLiteral("select *"));
    QueryDetail->SQL.Add(QStringLiteral("from phone"));
    QueryDetail->SQL.Add(QStringLiteral("where code=:code"));
    QueryDetail->SQL.Add(QString());
    QueryDetail->setMasterSource(DataSourceMaster);

    DataSource1 = new DataSource(QStringLiteral("DataSource1"), this);
    ADOQuery2 = new QueryDataset(QStringLiteral("ADOQuery2"), ADOConnection, this);
    // Every contact with its group: the group's code and name, then the contact's columns.
    QStringList joined{QStringLiteral("Grp.Code"), QStringLiteral("Grp.Name")};
    for (const QString& column : ContactColumns::names())
        if (column != ContactColumns::name(ContactColumns::Code))
            joined << QStringLiteral("Phone.") + column;
    ADOQuery2->SQL.Add(QStringLiteral("SELECT ") + joined.join(QStringLiteral(", ")));
    ADOQuery2->SQL.Add(QStringLiteral("FROM Grp INNER JOIN Phone ON Grp.Code = Phone.Code;"));

    addContactFields(TableSabt);
    addGroupFields(TableGroup);
    addContactFields(QuerySearch);
    addGroupFields(QueryMaster);
    addContactFields(QueryDetail);
    addContactFields(ADOQuery2, true);
    TableSabtRow = TableSabt->FindField(ContactColumns::name(ContactColumns::Row));
    QueryMasterCode = QueryMaster->FindField(ContactColumns::name(ContactColumns::Code));
    QueryDetailRow = QueryDetail->FindField(ContactColumns::name(ContactColumns::Row));

    DataSourceGroup->setDataSet(TableGroup);
    DataSourceSearch->setDataSet(QuerySearch);
    DataSourceMaster->setDataSet(QueryMaster);
    DataSourceDetail->setDataSet(QueryDetail);
    DataSource1->setDataSet(ADOQuery2);

    ADOConnection.open(databasePath);
    // The datasets of every contact read their rows when first used, not at start-up;
    // their statements are prepared now, so a missing table or column stops start-up.
    TableSabt->OpenDeferred();
    TableGroup->Open();
    QueryDetail->Open();
    ADOQuery2->OpenDeferred();
}

TDM::~TDM() = default;
