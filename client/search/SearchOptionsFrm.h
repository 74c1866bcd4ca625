#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TSVLUS;
class TSVTP;
struct TKWSearchOptions;

// "Search Options": how results come back (the search mode and so the request a search sends, the
// dynafolder grouping and its sort order, the container filters). It keeps nothing itself: the
// searches read its controls when they build a query, the main window shows stored options in
// them and saves what they show.
class TSearchOptionsFrm : public QDialog {
public:
    explicit TSearchOptionsFrm(QWidget* Owner = nullptr);

    QRadioButton* DynaFolderModeRB;
    QRadioButton* ListModeRB;
    QRadioButton* SimpleModeRB;
    QRadioButton* CompleteModeRB;
    QRadioButton* DTRB;
    QRadioButton* UDFRB;
    TSVLUS* UDFLUS;
    QGroupBox* SortResultsByGB;
    QRadioButton* SortResultsByStockFieldRB;
    QComboBox* SortResultsByStockFieldCB;
    QRadioButton* SortResultsByUDFRB;
    TSVLUS* SortResultsByUDFLUS;
    QCheckBox* SortResultsDateFieldsInDescendingOrderChk;
    QGroupBox* FiltersGB;
    QCheckBox* EmptyContainersFilterChk;
    QCheckBox* UnqualifiedContainersFilterChk;
    QCheckBox* EnforceQueryLogic;
    QPushButton* OKBtn;

    // The main window's: writes the choices to the settings and sends them to the server.
    std::function<void()> SaveSearchOptionsToServer;

    // The lookups ask their pickers over this request component (the main one).
    void SetRequestComponent(TSVTP* TP);

    // Shows what the options name; an Unchanged part leaves its buttons as they are.
    void ShowOptions(const TKWSearchOptions& Options);
    // Puts what the controls show into Options (mode, grouping, sort, filters); the rest stays.
    void ReadOptions(TKWSearchOptions& Options) const;

    void OKBtnClick();

protected:
    void closeEvent(QCloseEvent* Event) override;
    void reject() override;

private:
    void ModeClick();
    void GroupingClick();
    void SortClick();
    bool Validate();

    bool closing_ = false;
};
extern QPointer<TSearchOptionsFrm> SearchOptionsFrm;
