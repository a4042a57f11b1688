#include "app/ProgramObjects.h"

#include "browse/UnitSearch.h"
#include "browse/Unitnama.h"
#include "data/UnitDM.h"
#include "entry/UnitSabt.h"
#include "groups/UnitGroup.h"
#include "groups/UnitListGroup.h"
#include "mainwindow/Unit2.h"
#include "mainwindow/UnitMain.h"
#include "reports/UnitRepList.h"
#include "reports/UnitReport.h"
#include "reports/UnitrepGroup.h"
#include "search/ContactIndex.h"
#include "search/SearchQuery.h"
#include "store/QueryDataset.h"
#include "store/TableDataset.h"

ProgramObjects::ProgramObjects()
    : m_formMain(FormMain), m_splash(Form2), m_formGroup(FormGroup), m_dataModule(DM), m_fSabt(FSabt),
      m_fListGroup(FListGroup), m_formSearch(FormSearch), m_report(Report), m_form1(Form1),
      m_repGroup(RepGroup), m_repList(RepList)
{
}

ProgramObjects::~ProgramObjects() = default;

void ProgramObjects::create()
{
    m_formMain.make();
    TForm2& splash = m_splash.make();
    splash.show();
    splash.setPosition(1);
    // The group window is made before the data module: its grid binds to the module's
    // data source as soon as that exists.
    m_formGroup.make();
    TDM& data = m_dataModule.make();
    m_fSabt.make();
    m_fListGroup.make();
    m_formSearch.make();
    // The table of every contact is answered by the contacts the search keeps in memory
    // while they are current, sharing their rows instead of holding a copy of its own.
    ContactIndex* contacts = data.findChild<ContactIndex*>();
    data.TableSabt->setAnswerer([contacts] { return contacts->answer(SearchQuery::allByRow()); });
    splash.stepIt();
    m_report.make();
    splash.stepIt();
    m_form1.make();
    splash.stepIt();
    splash.stepIt();
    m_repGroup.make(*data.QueryDetail);
    splash.stepIt();
    m_repList.make(*data.QuerySearch);
}

void ProgramObjects::closeSplash()
{
    m_splash.get()->close();
    m_splash.reset();
}
