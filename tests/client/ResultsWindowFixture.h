#pragma once

#include "MainFrmFixture.h"
#include "SearchFixture.h"

#include "CommandRoutes.h"
#include "MainSearch.h"
#include "ResultsSelection.h"
#include "ResultsTree.h"

#include "SVTKWDecs.h"
#include "TreeGridView.h"

#include <QList>
#include <QStringList>

namespace mainfrmtest {

// The main window on a document server after a search: the rows of one result reply in its
// results tree, checked and commanded as a user would through the results popup.
class ResultsWindowTest : public MainFrmTest {
protected:
    // Four records with documents (1000 to 1003: a.pdf, b.txt, c.pdf, d.pdf) and one without (1004).
    static QList<QStringList> FourDocumentsAndARecord()
    {
        using searchtest::DocumentRow;
        return {DocumentRow("1000", "a.pdf"), DocumentRow("1001", "b.txt"), DocumentRow("1002", "c.pdf"),
                DocumentRow("1003", "d.pdf"), searchtest::RecordRow("1004", "Memo", "No document")};
    }

    // The window on the server at Port showing Rows, the reply of a search at the root.
    TMainFrm& createResultsWindowOn(int Port, const QList<QStringList>& Rows)
    {
        TMainFrm& main = createWindowOn(Port);
        main.Search().Results.ResultReply(TKWMethod::MethodGetRootRecordsFull,
                                          searchtest::ResultsReply("0", {{"0", "Term"}}, Rows), {});
        return main;
    }

    // The main request component logs in to the profile's database with basic authentication, as
    // after a login.
    void useBasicLogin()
    {
        window->TP->Login.DB = CurrentProfile.DB;
        window->TP->Login.BasicAuthentication = true;
    }

    TreeGridModel& grid() { return *window->FTV->grid(); }
    void check(const QList<qint64>& IDs)
    {
        for (const qint64 ID : IDs)
            grid().setChecked(grid().find(ID), true);
    }
    bool checked(qint64 ID) { return grid().isChecked(grid().find(ID)); }
    QStringList typeItems(qint64 ID) { return TypeCellItems(grid().cell(grid().find(ID), ResultsColumn::DocumentType)); }
    // Runs a results-popup item as a key or toolbar button does; false when the item is hidden.
    bool run(const char* Item) { return window->Context().Commands().RunCommand(QLatin1String(Item)); }
};

}  // namespace mainfrmtest
