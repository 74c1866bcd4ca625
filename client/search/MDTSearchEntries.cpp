/*
 * Offers document searches from a menu and starts the missing-documents search. The two record
 * entries work by operating the By Field page's own controls, the two custom-form entries open
 * CSFFrm on its search or design page, and the missing-documents command sends its request
 * directly through the shared search component.
 */
#include "MDTSearchEntries.h"

#include "MainContext.h"
#include "CSFFrm.h"
#include "PendingForms.h"
#include "SearchByField.h"
#include "SearchQuery.h"

#include "SVLUS.h"
#include "SVTP.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

TMDTSearchEntries::TMDTSearchEntries(TMainContext& Context, TSearchQuery& Query, TSearchByField& ByField, QWidget* Owner)
    : QObject(Owner), Context(Context), Query(Query), ByField(ByField)
{
    GetRecsByMDTPUM = new QMenu(Owner);
    GetRecsByMDTPUM->setObjectName(QStringLiteral("GetRecsByMDTPUM"));
    const auto item = [this](const char* Name, const char* Caption, void (TMDTSearchEntries::*Click)()) {
        QAction* action = GetRecsByMDTPUM->addAction(QString::fromLatin1(Caption));
        action->setObjectName(QString::fromLatin1(Name));
        connect(action, &QAction::triggered, this, Click);
        return action;
    };
    GetRecsByMDTPUMUsingSF = item("GetRecsByMDTPUMUsingSF", "...using Search &Form", &TMDTSearchEntries::GetRecsByMDTPUMUsingSFClick);
    GetRecsByMDTPUMUsingSS = item("GetRecsByMDTPUMUsingSS", "...using Saved &Search", &TMDTSearchEntries::GetRecsByMDTPUMUsingSSClick);
    GetRecsByMDTPUMUsingCSF =
        item("GetRecsByMDTPUMUsingCSF", "...using &Custom Search Form", &TMDTSearchEntries::GetRecsByMDTPUMUsingCSFClick);
    GetRecsByMDTPUM->addSeparator()->setObjectName(QStringLiteral("GetRecsByMDTPUMBar1"));
    GetRecsByMDTPUMDefineCSF =
        item("GetRecsByMDTPUMDefineCSF", "&Define Custom Search Form", &TMDTSearchEntries::GetRecsByMDTPUMDefineCSFClick);
    // The record entries start hidden and appear once ShowMDTEntries(true) is called.
    ShowMDTEntries(false);
}

void TMDTSearchEntries::ShowMDTEntries(bool Visible)
{
    GetRecsByMDTPUMUsingSF->setVisible(Visible);
    GetRecsByMDTPUMUsingSS->setVisible(Visible);
}

// Triggers the menu action instead of calling its handler, so the button does nothing while that
// action is disabled.
void TMDTSearchEntries::GetRecsByMDTTBtnClick()
{
    GetRecsByMDTPUMUsingCSF->trigger();
}

// The order matters: the old criteria are cleared first, then the record item is selected, and
// only then is the lookup pointer read and browsed. Search is clicked only if Browse() returns
// true, so a pick that was not completed starts no query.
void TMDTSearchEntries::SearchThroughRecords(bool UseSearchForm)
{
    ByField.Foot.ClearSearch->click();
    ByField.FieldCBClick(TSearchByField::kMDTItem, UseSearchForm);
    if (ByField.ByFieldLUS && ByField.ByFieldLUS->Browse())
        ByField.Foot.Search->click();
}

void TMDTSearchEntries::GetRecsByMDTPUMUsingSFClick()
{
    if (ShowByFieldPage)
        ShowByFieldPage(true);
    SearchThroughRecords(true);
}

void TMDTSearchEntries::GetRecsByMDTPUMUsingSSClick()
{
    if (ShowByFieldPage)
        ShowByFieldPage(false);
    SearchThroughRecords(false);
}

void TMDTSearchEntries::GetRecsByMDTPUMUsingCSFClick()
{
    if (!CSFFrm)
        return;
    CSFFrm->ShowSearchPage();
    // The form showing its just-stored default definition asks for it again.
    if (CSFFrm->isVisible())
        CSFFrm->FormShow();
    else
        CSFFrm->show();
}

void TMDTSearchEntries::GetRecsByMDTPUMDefineCSFClick()
{
    if (!CSFFrm)
        return;
    CSFFrm->ShowDesignPage();
    // show() does nothing on a window that is already visible, so FormShow is called directly in
    // that case.
    if (CSFFrm->isVisible())
        CSFFrm->FormShow();
    else
        CSFFrm->show();
}

// Drops the parameters, grouping and subfolder position of the previous search before sending, so
// that none of them carries over to this result.
void TMDTSearchEntries::MenuFileFindMissingDocumentsClick()
{
    TSearchState& state = Query.State;
    state.QueryParams->clear();
    state.DynaFolderGrouping.clear();
    Query.PrepareSearchTP(QStringLiteral("Executing Keyword Query - Waiting on Reply..."));
    if (state.DynaFolderQueryParams)
        state.DynaFolderQueryParams->clear();
    Query.ClearDynaSubfolderPath();
    state.LayoutDynaFolderLevelIndex = 0;
    state.LastQueryParams->clear();
    TSVTP& search = Context.SearchTP();
    // Set after PrepareSearchTP so that these values are the ones GetData sends. The method takes
    // no parameters, hence the cleared list.
    search.Server.Method = TKWMethod::MethodFindMissingDocuments;
    search.Server.MethodText = QStringLiteral("Find Missing Documents");
    search.PostParams.clear();
    search.GetData();
}
