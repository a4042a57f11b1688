# The search window and the display by group, driven as the user does.
phone_test(tst_searchwindow tst_searchwindow.cpp BrowseDriver.h EntryWindowDriver.h TestProgram.h TestDatabase.h)
phone_test(tst_displaybygroup tst_displaybygroup.cpp BrowseDriver.h EntryWindowDriver.h TestProgram.h TestDatabase.h)
phone_test(tst_chosencontact tst_chosencontact.cpp BrowseDriver.h EntryWindowDriver.h TestProgram.h TestDatabase.h)
# Telephone numbers in their typed order in the lists, detail texts and entry edits.
phone_test(tst_numberorder tst_numberorder.cpp VisualOrder.h BrowseDriver.h EntryWindowDriver.h TestProgram.h TestDatabase.h)
# Search as a Persian reader means it, and the rows SQLite gives for the same statement.
phone_test(tst_persiansearch tst_persiansearch.cpp BrowseDriver.h EntryWindowDriver.h TestProgram.h TestDatabase.h)
