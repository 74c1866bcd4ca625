#pragma once

#include "SearchTab.h"

#include "SVTKWCaches.h"

#include <QList>
#include <QString>
#include <QStringList>

class QCompleter;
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
class TSVTP;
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

    // DTTag holds the chosen type's ID. A type is chosen with DTBtn or by typing its name, which
    // completes from the known types as a combo box does; a text that names none is not taken.
    QLineEdit* DTTxt = nullptr;
    // The known types' names for the completion, asked for at the first keystroke in DTTxt.
    TSVTP* DTListTP = nullptr;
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
    // Takes the type DTTxt names (its case aside) and asks for its search form; a text that names
    // no known type goes back to the chosen type's name. Waits for the list when it is on its way.
    void ChooseTypedDT();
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

    void LoadDTNames();
    void DTNamesComplete(const QString& ResponseText);

    QCompleter* DTCompleter = nullptr;
    QList<TKWCachedDT> dtNames_;
    QString chosenDTName_;
    bool dtNamesAsked_ = false;
    bool chooseWhenListed_ = false;
    QWidget* FormBox = nullptr;
    QVBoxLayout* FormLayout = nullptr;
    TSVDTs* SearchDTs = nullptr;
};
