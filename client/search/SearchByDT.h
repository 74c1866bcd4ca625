#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QWidget;
class TMainContext;
class TSVBool;
class TSVDTP2;
class TSVDTs;
class TSVInt;
class TSVLUS;
class TSVTxt;
class TSearchQuery;
struct TSearchFormFields;

// The document-type box swallows the one Enter key release that the login dialog leaves on it:
// set at start and whenever the login dialog shows, cleared when the login is cancelled.
extern bool SkipNextDTEnter;

// The "By DT" search tab: the user picks a document type, the server sends that type's search
// form, the user fills it and searches.
class TSearchByDT : public QObject {
public:
    TSearchByDT(TMainContext& Context, TSearchQuery& Query, QWidget* ByDocumentTypeTS);
    ~TSearchByDT() override;

    QLineEdit* DTTxt = nullptr;  // DTTag holds the chosen type's ID
    QToolButton* DTBtn = nullptr;
    QScrollArea* SBox = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QPushButton* SearchOptionsBtn = nullptr;
    QPushButton* ClearResultsBtn = nullptr;
    QPushButton* ClearSearchBtn = nullptr;
    QCheckBox* MyDocsChk = nullptr;
    QCheckBox* MissingDocsChk = nullptr;
    QCheckBox* BCScanChk = nullptr;
    QLabel* StatusLbl1 = nullptr;
    QProgressBar* StatusPB1 = nullptr;
    int DTTag = 0;

    // The search form's controls, in the order the reply listed them within each kind.
    QList<TSVTxt*> SearchFormTexts;
    QList<TSVInt*> SearchFormIntegers;
    QList<TSVDTP2*> SearchFormDateRanges;
    QList<TSVBool*> SearchFormBools;
    QList<TSVLUS*> SearchFormLookups;

    // Clear Results of the tab.
    std::function<void()> ClearResults;

    void DTBtnClick();
    // Asks for the search form of a document type.
    void RequestSearchForm(int DocumentTypeID, const QString& Name);
    // Builds the search form from the reply to MethodGetSF.
    void BuildSearchForm(const QString& ResponseText);
    void OKBtnClick();
    void ClearSearchBtnClick();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    // The tab's criteria into the slots of a new query; false when a field refused its value.
    bool FillQuery(QStringList& Slots);
    TSearchFormFields FormFields();
    void FreeSearchForm();
    bool AddSearchFormControl(int FieldID, const QString& Caption, int Kind);
    // The lookup of a search form's field kind; nullptr for a kind of another control.
    TSVLUS* NewSearchFormLookup(int Kind);

    TMainContext& Context;
    TSearchQuery& Query;
    QWidget* FormBox = nullptr;
    QVBoxLayout* FormLayout = nullptr;
    TSVDTs* SearchDTs = nullptr;
};
