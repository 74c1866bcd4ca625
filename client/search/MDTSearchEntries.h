#pragma once

#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QWidget;
class TMainContext;
class TSearchByField;
class TSearchQuery;

// The searches that start from master-document-type records (through the By Field tab) or from the
// custom search form, offered by the "Search Documents" button's menu, and File > "Find Missing
// Documents".
class TMDTSearchEntries : public QObject {
public:
    TMDTSearchEntries(TMainContext& Context, TSearchQuery& Query, TSearchByField& ByField, QWidget* Owner);

    QMenu* GetRecsByMDTPUM = nullptr;
    QAction* GetRecsByMDTPUMUsingSF = nullptr;
    QAction* GetRecsByMDTPUMUsingSS = nullptr;
    QAction* GetRecsByMDTPUMUsingCSF = nullptr;
    QAction* GetRecsByMDTPUMDefineCSF = nullptr;

    // Brings the By Field tab forward, showing the left panel first when asked.
    std::function<void(bool ShowLeftPanel)> ShowByFieldPage;

    // Only with the master-document-type right are its records offered.
    void ShowMDTEntries(bool Visible);

    void GetRecsByMDTTBtnClick();
    void GetRecsByMDTPUMUsingSFClick();
    void GetRecsByMDTPUMUsingSSClick();
    void GetRecsByMDTPUMUsingCSFClick();
    void GetRecsByMDTPUMDefineCSFClick();
    void MenuFileFindMissingDocumentsClick();

private:
    void SearchThroughRecords(bool UseSearchForm);

    TMainContext& Context;
    TSearchQuery& Query;
    TSearchByField& ByField;
};
