#pragma once

#include "SearchTab.h"

#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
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

// The "By DT" search tab: the user picks a document type, the server sends that type's search
// form, the user fills it and searches.
class TSearchByDT : public TSearchTab {
public:
    TSearchByDT(TMainContext& Context, TSearchQuery& Query, QWidget* ByDocumentTypeTS);
    ~TSearchByDT() override;

    // DTTag holds the chosen type's ID. A type is chosen with DTBtn, from the box's list of the
    // known types, or by typing its name, which the box completes inline from that list; a text
    // that names none is not taken.
    QComboBox* DTTxt = nullptr;
    // The known types for the list, asked for when DTTxt first takes the focus in a session or is
    // typed into.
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
    // Takes the type DTTxt's text names (its case aside) and asks for its search form; a text that
    // names no listed type gives way to the chosen type's name. Waits for the list while it is on
    // its way.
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

    // Where the list of known types stands; a failed request leaves it not asked, so the box's
    // next focus or keystroke asks again.
    enum class TDTList { NotAsked, Asked, Listed };

    void LoadDTNames();
    void DTNamesComplete(const QString& ResponseText);
    void DTNamesFailed(const QString& StatusText, int StatusCode);
    void ChooseListedDT(int Row);
    void ShowChosenDT();
    void CompleteTypedText();

    TDTList dtList_ = TDTList::NotAsked;
    // An edit ended while the list was on its way: its text is checked once the list is in.
    bool chooseWhenListed_ = false;
    QString chosenDTName_;
    QWidget* FormBox = nullptr;
    QVBoxLayout* FormLayout = nullptr;
    TSVDTs* SearchDTs = nullptr;
};
