/*
 * Runs a search on one document type, through an entry form the server describes. A type comes
 * from the picker, the box's list or a typed name, and all three end in RequestSearchForm, which
 * records the choice and asks for the form. BuildSearchForm replaces the old controls with those
 * of the reply, and FillQuery later turns their values into query slots and blocks. The names for
 * the box load separately on DTListTP, with dtList_ telling whether they were asked for or are in.
 * An edit that ends before they arrive is remembered in chooseWhenListed_ and settled when the
 * request ends.
 */
#include "SearchByDT.h"

#include "MainContext.h"
#include "SearchOptions.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVDTs.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTKWCaches.h"
#include "SVTKWProfiles.h"
#include "SVTKWTabOrder.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

TSearchByDT::TSearchByDT(TMainContext& Context, TSearchQuery& Query, QWidget* Page)
    : TSearchTab(Context, Query, Page, QStringLiteral("OKBtn"), QString(), QStringLiteral("1"))
{
    DTTxt = new QComboBox(Page);
    DTTxt->setObjectName(QStringLiteral("DTTxt"));
    DTTxt->setEditable(true);
    // A typed text that names no type is refused, never added to the list.
    DTTxt->setInsertPolicy(QComboBox::NoInsert);
    DTTxt->installEventFilter(this);
    // The list has its own request component with display and hourglass off, because it loads
    // while the user types.
    DTListTP = new TSVTP(this);
    DTListTP->setObjectName(QStringLiteral("DTListTP"));
    DTListTP->UI.Display = false;
    DTListTP->UI.Hourglass = false;
    DTListTP->OnComplete = [this](const QString& Text, const QStringList&, int) { DTNamesComplete(Text); };
    DTListTP->OnFailure = [this](const QString& Text, int Code, int) { DTNamesFailed(Text, Code); };
    // textEdited fires for the user's edits but not for setEditText, so putting a name back in the
    // box does not ask for the list.
    connect(DTTxt->lineEdit(), &QLineEdit::textEdited, this, [this] { LoadDTNames(); });
    connect(DTTxt->lineEdit(), &QLineEdit::editingFinished, this, &TSearchByDT::ChooseTypedDT);
    connect(DTTxt, &QComboBox::activated, this, &TSearchByDT::ChooseListedDT);

    Page->installEventFilter(this);
    DTBtn = NewChooserButton(QStringLiteral("DTBtn"));
    SBox = NewFieldBox(QStringLiteral("SBox"), QStringLiteral("SearchForm"));
    FormBox = SBox->widget();
    FormLayout = static_cast<QVBoxLayout*>(FormBox->layout());
    FormLayout->setContentsMargins(15, 10, 15, 10);
    // The stretch stays the last layout item; AddSearchFormControl inserts each control just
    // before it, which keeps the fields at the top.
    FormLayout->addStretch();

    auto* layout = new QVBoxLayout(Page);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(DTTxt, 1);
    typeRow->addWidget(DTBtn);
    layout->addLayout(typeRow);
    layout->addWidget(SBox, 1);
    FinishLayout(layout, [this] { OKBtnClick(); }, [this] { ClearSearchBtnClick(); });
    // Both buttons stay off until BuildSearchForm has run.
    Foot.Search->setEnabled(false);
    Foot.Refresh->setEnabled(false);

    connect(DTBtn, &QToolButton::clicked, this, &TSearchByDT::DTBtnClick);
}

TSearchByDT::~TSearchByDT() = default;

bool TSearchByDT::eventFilter(QObject* Watched, QEvent* Event)
{
    // The tab shown: the document type is what the user chooses first.
    if (Watched == DTTxt->parentWidget() && Event->type() == QEvent::Show) {
        DTTxt->setFocus();
        return false;
    }
    // In a session the types are there by the time the user opens the box's list; without one
    // there is no server to ask.
    if (Watched == DTTxt && Event->type() == QEvent::FocusIn) {
        if (CurrentProfile.LoggedIn)
            LoadDTNames();
        return false;
    }
    if (Watched != DTTxt || Event->type() != QEvent::KeyPress)
        return QObject::eventFilter(Watched, Event);
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    // A held Enter acts once: its repeats would open the picker over the type it just took.
    if (key->isAutoRepeat())
        return true;
    if (key->modifiers().testFlag(Qt::ShiftModifier)) {
        if (Foot.Search->isEnabled())
            Foot.Search->click();
        return true;
    }
    // Only a press counts: the release of the Enter that closed a dialog (the login) can land
    // here, and must not open the picker.
    const QString typed = DTTxt->currentText();
    // With nothing new typed, Enter opens the picker. Any other text lets the key through, so that
    // the line edit reports editingFinished.
    if (typed.trimmed().isEmpty() || typed == chosenDTName_) {
        DTBtn->click();
        return true;
    }
    // A typed name is taken as the edit ends (ChooseTypedDT), with the toolkit's inline completion.
    return false;
}

void TSearchByDT::LoadDTNames()
{
    // One request serves the focus event and every keystroke after it; only DTNamesFailed opens
    // the way for another.
    if (dtList_ != TDTList::NotAsked)
        return;
    dtList_ = TDTList::Asked;
    CopyConnection(Context.TP(), *DTListTP);
    DTListTP->Server.Method = TKWMethod::MethodEnumDTs;
    DTListTP->Server.MethodText = QStringLiteral("Enum DTs");
    DTListTP->Server.RequestHeaders.clear();
    DTListTP->PostParams = {QStringLiteral("0")};
    DTListTP->GetData();
}

void TSearchByDT::DTNamesComplete(const QString& ResponseText)
{
    const QString typed = DTTxt->currentText();
    {
        // Filling the list would make its first row current and overwrite what the user typed.
        const QSignalBlocker blocker(DTTxt);
        for (const TKWCachedDT& type : ReadDTList(ResponseText)) {
            bool isNumber = false;
            const int id = type.ID.toInt(&isNumber);
            // A type whose ID is not an integer is left out, since the ID is the row's data and
            // becomes DTTag.
            if (isNumber)
                DTTxt->addItem(type.Name, id);
        }
        // setCurrentIndex writes the row's name into the edit field, or clears it for -1, so the
        // typed text has to be put back after it.
        DTTxt->setCurrentIndex(DTTxt->findData(DTTag));
        DTTxt->setEditText(typed);
    }
    // The state must change before ChooseTypedDT runs: while it is Asked, that method would only
    // set chooseWhenListed_ again and return.
    dtList_ = TDTList::Listed;
    if (std::exchange(chooseWhenListed_, false))
        ChooseTypedDT();
    else
        CompleteTypedText();
}

void TSearchByDT::DTNamesFailed(const QString& StatusText, int StatusCode)
{
    qCWarning(lcSearch) << "The document types to complete the By DT box were not listed:" << StatusCode << StatusText;
    // With the request failed, the list is still empty, so a waiting ChooseTypedDT finds no row
    // and puts the chosen type's name back.
    dtList_ = TDTList::NotAsked;
    if (std::exchange(chooseWhenListed_, false))
        ChooseTypedDT();
}

// The list came while the user types: what is typed so far is completed now, as a keystroke would.
void TSearchByDT::CompleteTypedText()
{
    const QString typed = DTTxt->currentText();
    if (typed.isEmpty() || typed == chosenDTName_)
        return;
    QCompleter* completer = DTTxt->completer();
    completer->setCompletionPrefix(typed);
    // setCurrentRow returns false when no name matches the prefix, and the text is then left
    // alone.
    if (completer->setCurrentRow(0))
        completer->complete();
}

void TSearchByDT::ChooseTypedDT()
{
    const QString typed = DTTxt->currentText().trimmed();
    if (typed.isEmpty() || typed == chosenDTName_) {
        ShowChosenDT();
        return;
    }
    if (dtList_ == TDTList::Asked) {
        chooseWhenListed_ = true;
        return;
    }
    // MatchFixedString compares whole names without regard to case: "invoice" finds "Invoice", but
    // "inv" does not.
    const int row = DTTxt->findText(typed, Qt::MatchFixedString);
    if (row >= 0) {
        ChooseListedDT(row);
        return;
    }
    qCInfo(lcSearch) << "No document type is named" << typed << "; the chosen one stays";
    ShowChosenDT();
}

void TSearchByDT::ChooseListedDT(int Row)
{
    const int id = DTTxt->itemData(Row).toInt();
    const QString name = DTTxt->itemText(Row);
    // Choosing the current type again only restores its name. A new request would end in
    // BuildSearchForm, which deletes the controls along with what the user entered.
    if (id == DTTag && name == chosenDTName_)
        ShowChosenDT();
    else
        RequestSearchForm(id, name);
}

// The chosen type's name back in the box, its row current where the list holds it.
void TSearchByDT::ShowChosenDT()
{
    // A type taken from the picker may have no row here; findData then gives -1, which clears the
    // text, so the name is set afterwards.
    DTTxt->setCurrentIndex(DTTxt->findData(DTTag));
    DTTxt->setEditText(chosenDTName_);
}

void TSearchByDT::DTBtnClick()
{
    if (!SearchDTs) {
        SearchDTs = new TSVDTs(DTTxt->window());
        SearchDTs->setObjectName(QStringLiteral("SearchDTs"));
    }
    SearchDTs->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\") + QApplication::applicationDisplayName()
        + QStringLiteral("\\MainFrm\\SearchDTs");
    // Leaving the picker without OK, or with no document type chosen, keeps the current type and
    // its form.
    if (SearchDTs->EnumDTsByClassification(&Context.TP(), false, 0, true, true, false) != mrOk)
        return;
    const QList<TSVDTChosenRow> chosen = ChosenDTRows(SearchDTs->Items(), TSVDTRowKind::DocumentType, false);
    if (chosen.isEmpty())
        return;
    RequestSearchForm(int(chosen.front().Tag), chosen.front().Cells.value(1));
}

void TSearchByDT::RequestSearchForm(int DocumentTypeID, const QString& Name)
{
    // The tag and the name change together: ChooseListedDT compares both, and FillQuery sends the
    // tag.
    DTTag = DocumentTypeID;
    chosenDTName_ = Name;
    ShowChosenDT();
    Query.PrepareSearchTP(QStringLiteral("Requesting Entry Form for Document Type '") + Name
                          + QStringLiteral("' - Waiting on Reply..."));
    TSVTP& search = Context.SearchTP();
    search.Server.Method = TKWMethod::MethodGetSF;
    search.Server.MethodText = QStringLiteral("Get Search Form");
    search.PostParams = {QString::number(DocumentTypeID)};
    search.GetData();
}

void TSearchByDT::FreeSearchForm()
{
    // Deleting a control also takes it out of the layout. The lists must be emptied as well, or
    // FillQuery and ClearSearchBtnClick would walk deleted pointers.
    const auto freeAll = [](auto& Controls) {
        qDeleteAll(Controls);
        Controls.clear();
    };
    freeAll(SearchFormTexts);
    freeAll(SearchFormIntegers);
    freeAll(SearchFormDateRanges);
    freeAll(SearchFormBools);
    freeAll(SearchFormLookups);
}

void TSearchByDT::BuildSearchForm(const QString& ResponseText)
{
    SBox->setUpdatesEnabled(false);
    FreeSearchForm();
    // The reply is comma text whose items are comma text themselves: ID, caption, kind. The item
    // "15,Vendor,4" becomes AddSearchFormControl(15, "Vendor", 4), which makes a user-defined
    // lookup.
    for (const QString& item : ReadCommaText(ResponseText)) {
        const QStringList field = ReadCommaText(item);
        bool idOk = false;
        bool kindOk = false;
        const int id = field.value(0).trimmed().toInt(&idOk);
        const int kind = field.value(2).trimmed().toInt(&kindOk);
        if (!idOk || !kindOk) {
            qCWarning(lcSearch) << "A search-form field without a number is left out:" << item;
            continue;
        }
        AddSearchFormControl(id, field.value(1), kind);
    }
    TKWFollowInTabOrder(SBox, FormBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    SBox->setUpdatesEnabled(true);
    // A form without fields can be searched too; the query then carries the document type.
    Foot.Search->setEnabled(true);
    Foot.Refresh->setEnabled(true);
}

bool TSearchByDT::AddSearchFormControl(int FieldID, const QString& Caption, int Kind)
{
    // The plain kinds are tried first, then the lookups. A kind neither knows adds nothing to the
    // form.
    TSVFieldControl* control = NewPlainSearchFormField(FormBox, FormFields(), Kind);
    if (!control)
        control = NewSearchFormLookup(Kind);
    if (!control)
        return false;
    SetUpSearchFormField(control, FieldID, Caption);
    FormLayout->insertWidget(FormLayout->count() - 1, control);
    return true;
}

TSVLUS* TSearchByDT::NewSearchFormLookup(int Kind)
{
    const auto lookup = [&](TKWSVLUSStyle Style, const QString& Prefix) {
        auto* lus = new TSVLUS(FormBox);
        lus->SetStyle(Style);
        lus->TP = &Context.TP();
        lus->SetBtnGlyph(DTBtn->icon());
        SearchFormLookups.append(lus);
        // The number is taken after the append and counts all lookups whatever their prefix: kinds
        // 4 and -18, in that order, give UDFLUS1 and LUS2.
        lus->setObjectName(Prefix + QString::number(SearchFormLookups.size()));
        return lus;
    };
    // Kind 4 is a user-defined lookup; the negative kinds equal the system field IDs in the kStock
    // table of SearchByField.cpp.
    switch (Kind) {
    case 4:
        return lookup(TKWSVLUSStyle::LUSStyleUDFLUS, QStringLiteral("UDFLUS"));
    case -22:
        return lookup(TKWSVLUSStyle::LUSStyleSecurityGroup, QStringLiteral("LUS"));
    case -19:
        return lookup(TKWSVLUSStyle::LUSStyleRetentionSchedule, QStringLiteral("LUS"));
    case -18:
        return lookup(TKWSVLUSStyle::LUSStyleHold, QStringLiteral("LUS"));
    case -17: {
        TSVLUS* mdt = lookup(TKWSVLUSStyle::LUSStyleMDT, QStringLiteral("UDFLUS"));
        LoadCachedMDTRecords(Context, *mdt);
        // Typed text is allowed here because FillQuery resolves it to records with ResolveMDTText
        // before reading the value.
        mdt->AllowManualInput = true;
        return mdt;
    }
    case -13:
        return lookup(TKWSVLUSStyle::LUSStylePhysicalLocation, QStringLiteral("LUS"));
    case -6: {
        TSVLUS* container = lookup(TKWSVLUSStyle::LUSStyleContainer, QStringLiteral("LUS"));
        container->AllowManualInput = true;
        return container;
    }
    default:
        return nullptr;
    }
}

void TSearchByDT::OKBtnClick()
{
    RunSearch(TSearchOrigin::ByDT, [this](QStringList& Slots) { return FillQuery(Slots); });
}

bool TSearchByDT::FillQuery(QStringList& Slots)
{
    Slots[QuerySlot::DocumentType] = QString::number(DTTag);
    QStringList blocks;
    if (!PutFieldCriteria(FormFields(), Slots, blocks))
        return false;
    for (TSVLUS* lookup : std::as_const(SearchFormLookups)) {
        // A lookup that PutBuiltInLookup has dealt with needs nothing more; the rest are master
        // document type records and user-defined lookups.
        if (PutBuiltInLookup(*lookup, Slots))
            continue;
        if (lookup->ID == -17) {
            if (!lookup->ResolveMDTText())
                return false;
            Slots[QuerySlot::MDTRecords] = IDList(lookup->Value());
            continue;
        }
        if (lookup->Style() == TKWSVLUSStyle::LUSStyleUDFLUS && !lookup->Text().trimmed().isEmpty())
            blocks << FieldBlock(lookup->ID, kBlockLookup, lookup->Text());
    }
    // Blocks go behind the fixed slots, after all of those are written by index, so no slot
    // changes its position.
    Slots << blocks;
    return true;
}

TSearchFormFields TSearchByDT::FormFields()
{
    return {SearchFormTexts, SearchFormIntegers, SearchFormDateRanges, SearchFormBools, SearchFormLookups};
}

void TSearchByDT::ClearSearchBtnClick()
{
    // The values are emptied, but the controls and the chosen type stay, so the same form can be
    // filled again.
    for (TSVTxt* text : std::as_const(SearchFormTexts))
        text->SetText(QString());
    for (TSVInt* number : std::as_const(SearchFormIntegers))
        number->SetText(QString());
    for (TSVDTP2* range : std::as_const(SearchFormDateRanges)) {
        range->SetText(QString());
        range->SetText2(QString());
    }
    for (TSVBool* yesNo : std::as_const(SearchFormBools))
        yesNo->SetChecked(false);
    for (TSVLUS* lookup : std::as_const(SearchFormLookups))
        lookup->Clear();
}
