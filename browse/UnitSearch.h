#pragma once

#include "search/SearchQuery.h"
#include "widgets/Form.h"

#include <optional>

class BitBtn;
class DBGrid;
class DBText;
class DataSource;
class Dataset;
class LabeledEdit;
class QueryDataset;
class QLabel;

// Finds contacts while the user types, by part of the name or by part of the group's
// name, lists them in a grid with the current contact's other fields below, and opens
// the contact the grid shows in the entry window to change or delete it. Created once
// and only hidden between uses, so typed texts, bindings and statements carry over.
class ContactIndex;

class TFormSearch : public Form
{
    Q_OBJECT

public:
    explicit TFormSearch(QWidget* parent = nullptr);

    LabeledEdit* ESearch;
    LabeledEdit* EditSearchCode;
    BitBtn* BitBtn4;
    BitBtn* BitBtn3;
    BitBtn* BitBtn5;
    BitBtn* BitBtn2;
    BitBtn* BitBtn1;
    QLabel* Label1;
    DBGrid* DBGrid1;
    QLabel *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    DBText *DBText1, *DBText2, *DBText3, *DBText4, *DBText5, *DBText6, *DBText7, *DBText8;

    void ESearchKeyUp();
    void EditSearchCodeKeyUp();
    void DBGrid1KeyPress(QKeyEvent* key);
    void DBGrid1KeyDown(QKeyEvent* key);
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();

protected:
    void FormShortCut(QKeyEvent* key) override;
    void FormShow() override;
    void FormCloseRequest() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Grid and detail texts show the name-search result, columns 1 and 2 its Code and Name.
    void showNameResult();
    // Grid and detail texts show the group-search result.
    void showGroupResult();
    void bindDisplay(DataSource* source);
    void showAllContacts(const SearchQuery& query);
    // Gives result the query's statement.
    void setQuery(QueryDataset& result, const SearchQuery& query);
    // Opens the name-search result for the query.
    void showNameQuery(const SearchQuery& query);
    void contactsRead();
    // The list the grid shows: the name-search or the group-search result.
    bool showsGroupResult() const;
    QueryDataset& shownResult() const;
    // Says in the grid's place that nothing was found, and beside the help line that
    // the rows shown are being brought up to date.
    void showNotes();
    Dataset& shownContacts() const;
    QString shownNameField() const;
    void openShownContact(bool forDeletion);

    // Orders the shown result by the column whose title was clicked; a second click
    // on the same title reverses the order.
    void sortByColumn(int column);
    // A new result comes in the order its search or button gives.
    void forgetSortedColumn();
    // The shown result was opened again or lost a row: says so in the grid's place when
    // it holds no contact, and forgets the order of a column unless a click sorted it.
    void shownResultReset();

    QList<DBText*> m_detailTexts;
    QLabel* m_emptyNote;
    QLabel* m_updatingNote;
    int m_sortedColumn = -1;
    bool m_sorting = false;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    ContactIndex* m_contacts;
    // The latest group search typed, once there is one.
    std::optional<SearchQuery> m_groupQuery;
};

extern TFormSearch* FormSearch;

// The first line of the statement that the latest name search or show-all button gave
// the name-search result.
extern QString SearchStatementFirstLine;
