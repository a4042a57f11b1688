#pragma once

#include <QString>
#include <QtGlobal>

class Connection;
class Dataset;

// What makes a deletion one that can be taken back: a contact or group deleted
// through here is first copied, whole and with its Row, into the program's own
// table DeletedRow beside Phone and Grp, in the same transaction as the delete.
// So the copy exists exactly when the delete happened, on a file as on a server,
// and it outlives the program. Each deletion is numbered and noted with the desk
// that made it: taking back brings back this desk's last deletion, all of it or,
// when another writer took its Row or group code meanwhile, nothing.
class DeletedRows
{
public:
    enum class Kind
    {
        Contact, // a row of Phone
        Group    // a row of Grp
    };

    explicit DeletedRows(Connection& connection);

    // Deletes the current row of `rows`, a dataset of the table of `kind`, keeping
    // its copy; throws DatabaseError as Dataset::Delete does, and then keeps nothing.
    void deleteCurrent(Dataset& rows, Kind kind);

    struct Restore
    {
        enum class Outcome
        {
            NothingKept,
            Restored,
            RowTaken,  // a contact of the deletion: another contact has its Row now
            CodeTaken, // a group of the deletion: another group has its code now
        };
        Outcome outcome = Outcome::NothingKept;
        int contacts = 0;
        int groups = 0;
        // For RowTaken and CodeTaken: the Row or code, and the deleted row's name.
        qint64 taken = 0;
        QString name;
    };
    // Brings back this desk's last deletion with its Rows, codes and values, unless
    // any of them was taken meanwhile; throws DatabaseError.
    Restore restoreLast();

    // How many deletions a desk can take back, the latest first.
    static constexpr int KeptDeletions = 100;

private:
    // Which desk made a deletion: the user and the machine.
    static QString desk();
    bool tableExists() const;
    void createTable();
    QString columnList() const;
    // The first row of the deletion that another writer took the place of.
    Restore takenPlace(qint64 deletion) const;
    void insertBack(qint64 deletion);

    Connection& m_connection;
};
