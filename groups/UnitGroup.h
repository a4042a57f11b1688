#pragma once

#include "widgets/Form.h"

class BitBtn;
class Connection;
class DBGrid;
class LabeledEdit;
class QVariant;

// The window in which the user keeps the list of groups: every group in a
// grid, a new group added under the next free code with Enter in `name`, and
// the grid's current group removed with the delete button. The main window
// runs it modally.
class TFormGroup : public Form
{
    Q_OBJECT

public:
    explicit TFormGroup(QWidget* parent = nullptr);

    BitBtn* BitBtn1;
    LabeledEdit* cod;
    LabeledEdit* name;
    DBGrid* DBGrid1;
    BitBtn* BitBtn2;

protected:
    void FormShow() override;
    void FormShortCut(QKeyEvent* key) override;
    void FormCloseRequest() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Leaves the window by any way: Escape, the back button, closed from outside.
    void leave();
    void nameKeyPress(const QKeyEvent* key);
    // What the store holds now: a group under `code`; the largest code, 0 for none.
    static bool codeIsTaken(const Connection& store, qint64 code);
    static qint64 largestStoredCode(const Connection& store);
    // Contacts filed under the group code `code` in the store now.
    static qint64 memberCount(const Connection& store, const QVariant& code);
    void BitBtn1Click();
    void BitBtn2Click();
};

extern TFormGroup* FormGroup;
