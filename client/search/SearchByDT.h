#pragma once

#include "SearchTab.h"

#include <QList>
#include <QString>
#include <QStringList>

class QLineEdit;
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
struct TSearchFormFields;

// The document-type box swallows the one Enter key release that the login dialog leaves on it:
// set at start and whenever the login dialog shows, cleared when the login is cancelled.
extern bool SkipNextDTEnter;

// The "By DT" search tab: the user picks a document type, the server sends that type's search
// form, the user fills it and searches.
class TSearchByDT : public TSearchTab {
public:
    TSearchByDT(TMainContext& Context, TSearchQuery& Query, QWidget* ByDocumentTypeTS);
    ~TSearchByDT() override;

    QLineEdit* DTTxt = nullptr;  // DTTag holds the chosen type's ID
    QToolButton* DTBtn = nullptr;
    QScrollArea* SBox = nullptr;
    int DTTag = 0;

    // The search form's controls, in the order the reply listed them within each kind.
    QList<TSVTxt*> SearchFormTexts;
    QList<TSVInt*> SearchFormIntegers;
    QList<TSVDTP2*> SearchFormDateRanges;
    QList<TSVBool*> SearchFormBools;
    QList<TSVLUS*> SearchFormLookups;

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

    QWidget* FormBox = nullptr;
    QVBoxLayout* FormLayout = nullptr;
    TSVDTs* SearchDTs = nullptr;
};
