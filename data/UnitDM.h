#pragma once

#include "store/Connection.h"

#include <QObject>

class DataSource;
class Field;
class QueryDataset;
class TableDataset;

// The data module: the one connection to dbphone.mdb and every dataset and
// data source of the program. Windows and reports bind to these by name and
// work through them; the module keeps no data of its own.
class TDM : public QObject
{
    Q_OBJECT

public:
    // Connects to the chosen store (dbphone.mdb in the working directory unless
    // a server is named; see StoreLocation) and opens TableSabt,
    // TableGroup, QueryDetail and ADOQuery2, the two of every contact reading their
    // rows when first used; throws DatabaseError.
    explicit TDM(QObject* parent = nullptr);
    // The same on the database file at databasePath, whatever its name.
    explicit TDM(const QString& databasePath, QObject* parent = nullptr);
    ~TDM() override;

    DataSource* DataSourceGroup;
    DataSource* DataSourceSearch;
    DataSource* DataSourceMaster;
    DataSource* DataSourceDetail;
    Connection ADOConnection;
    TableDataset* TableSabt;
    TableDataset* TableGroup;
    QueryDataset* QuerySearch;
    QueryDataset* QueryMaster;
    QueryDataset* QueryDetail;
    DataSource* DataSource1;
    QueryDataset* ADOQuery2;

    // Each dataset has a field for each column it reads, named after the dataset and
    // the column ("QuerySearchPostcod", "ADOQuery2GrpName") and reached by column name.
    // These are the ones the windows and reports hold on to.
    Field* TableSabtRow;
    Field* QueryMasterCode;
    Field* QueryDetailRow;
};

extern TDM* DM;
