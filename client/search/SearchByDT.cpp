#include "SearchByDT.h"

#include "MainContext.h"
#include "SearchOptions.h"
#include "SearchQuery.h"
#include "SearchTabFoot.h"

#include "CommaText.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVDTs.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTKWTabOrder.h"
#include "SVTP.h"
#include "SVTxt.h"
#include "TreeGridView.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

bool SkipNextDTEnter = false;

namespace {

constexpr int kDateRangeHeight = 59;

}  // namespace

TSearchByDT::TSearchByDT(TMainContext& Context, TSearchQuery& Query, QWidget* Page)
    : QObject(Page), Context(Context), Query(Query)
{
    DTTxt = new QLineEdit(Page);
    DTTxt->setObjectName(QStringLiteral("DTTxt"));
    DTTxt->setReadOnly(true);
    DTTxt->installEventFilter(this);
    Page->installEventFilter(this);
    DTBtn = new QToolButton(Page);
    DTBtn->setObjectName(QStringLiteral("DTBtn"));
    DTBtn->setText(QStringLiteral("..."));
    SBox = new QScrollArea(Page);
    SBox->setObjectName(QStringLiteral("SBox"));
    SBox->setWidgetResizable(true);
    FormBox = new QWidget(SBox);
    FormBox->setObjectName(QStringLiteral("SearchForm"));
    FormLayout = new QVBoxLayout(FormBox);
    FormLayout->setContentsMargins(15, 10, 15, 10);
    FormLayout->addStretch();
    SBox->setWidget(FormBox);
    const TSearchTabFoot foot = MakeSearchTabFoot(Page, QStringLiteral("OKBtn"), QString(), QStringLiteral("1"));
    OKBtn = foot.Search;
    RefreshBtn = foot.Refresh;
    OKBtn->setEnabled(false);
    RefreshBtn->setEnabled(false);
    SearchOptionsBtn = foot.SearchOptions;
    ClearResultsBtn = foot.ClearResults;
    ClearSearchBtn = foot.ClearSearch;
    MyDocsChk = foot.MyDocs;
    MissingDocsChk = foot.MissingDocs;
    BCScanChk = foot.BCScan;
    StatusLbl1 = foot.StatusLbl;
    StatusPB1 = foot.StatusPB;

    auto* layout = new QVBoxLayout(Page);
    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(DTTxt, 1);
    typeRow->addWidget(DTBtn);
    layout->addLayout(typeRow);
    layout->addWidget(SBox, 1);
    LayOutSearchTabFoot(layout, foot);

    connect(DTBtn, &QToolButton::clicked, this, &TSearchByDT::DTBtnClick);
    connect(OKBtn, &QPushButton::clicked, this, &TSearchByDT::OKBtnClick);
    connect(RefreshBtn, &QPushButton::clicked, this, &TSearchByDT::OKBtnClick);
    connect(ClearSearchBtn, &QPushButton::clicked, this, &TSearchByDT::ClearSearchBtnClick);
    connect(SearchOptionsBtn, &QPushButton::clicked, this, [this] { this->Context.ShowSearchOptionsForm(); });
    connect(ClearResultsBtn, &QPushButton::clicked, this, [this] {
        if (ClearResults)
            ClearResults();
    });
}

TSearchByDT::~TSearchByDT() = default;

bool TSearchByDT::eventFilter(QObject* Watched, QEvent* Event)
{
    // The tab shown: the document type is what the user chooses first.
    if (Watched == DTTxt->parentWidget() && Event->type() == QEvent::Show) {
        DTTxt->setFocus();
        return false;
    }
    if (Watched != DTTxt || (Event->type() != QEvent::KeyPress && Event->type() != QEvent::KeyRelease))
        return QObject::eventFilter(Watched, Event);
    const auto* key = static_cast<QKeyEvent*>(Event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    const bool shift = key->modifiers().testFlag(Qt::ShiftModifier);
    if (Event->type() == QEvent::KeyPress) {
        if (shift && OKBtn->isEnabled())
            OKBtn->click();
        return shift;
    }
    if (shift || key->isAutoRepeat())
        return false;
    if (SkipNextDTEnter) {
        SkipNextDTEnter = false;
        return true;
    }
    DTBtn->click();
    return true;
}

void TSearchByDT::DTBtnClick()
{
    if (!SearchDTs) {
        SearchDTs = new TSVDTs(DTTxt->window());
        SearchDTs->setObjectName(QStringLiteral("SearchDTs"));
    }
    SearchDTs->UI.Settings.RegKeyPath = QStringLiteral("Software\\Tolvaine\\") + QApplication::applicationDisplayName()
        + QStringLiteral("\\MainFrm\\SearchDTs");
    if (SearchDTs->EnumDTsByClassification(&Context.TP(), false, 0, true, true, false) != mrOk)
        return;
    const QList<TSVDTChosenRow> chosen = ChosenDTRows(SearchDTs->Items(), TSVDTRowKind::DocumentType, false);
    if (chosen.isEmpty())
        return;
    RequestSearchForm(int(chosen.front().Tag), chosen.front().Cells.value(1));
}

void TSearchByDT::RequestSearchForm(int DocumentTypeID, const QString& Name)
{
    DTTag = DocumentTypeID;
    DTTxt->setText(Name);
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
    SBox->setUpdatesEnabled(true);
    OKBtn->setEnabled(true);
    RefreshBtn->setEnabled(true);
}

bool TSearchByDT::AddSearchFormControl(int FieldID, const QString& Caption, int Kind)
{
    TSVFieldControl* control = nullptr;
    const auto lookup = [&](TKWSVLUSStyle Style, const QString& Prefix) {
        auto* lus = new TSVLUS(FormBox);
        lus->SetStyle(Style);
        lus->TP = &Context.TP();
        lus->SetBtnGlyph(DTBtn->icon());
        SearchFormLookups.append(lus);
        lus->setObjectName(Prefix + QString::number(SearchFormLookups.size()));
        return lus;
    };
    switch (Kind) {
    case 0:
    case -2:
    case -11:
    case -12:
    case -15:
        control = NewSearchFormField(FormBox, SearchFormTexts, QStringLiteral("Txt"));
        break;
    case 1:
        control = NewSearchFormField(FormBox, SearchFormIntegers, QStringLiteral("Int"));
        break;
    case 3:
        control = NewSearchFormField(FormBox, SearchFormBools, QStringLiteral("Bool"));
        break;
    case 4:
        control = lookup(TKWSVLUSStyle::LUSStyleUDFLUS, QStringLiteral("UDFLUS"));
        break;
    case -22:
        control = lookup(TKWSVLUSStyle::LUSStyleSecurityGroup, QStringLiteral("LUS"));
        break;
    case -19:
        control = lookup(TKWSVLUSStyle::LUSStyleRetentionSchedule, QStringLiteral("LUS"));
        break;
    case -18:
        control = lookup(TKWSVLUSStyle::LUSStyleHold, QStringLiteral("LUS"));
        break;
    case -17: {
        TSVLUS* mdt = lookup(TKWSVLUSStyle::LUSStyleMDT, QStringLiteral("UDFLUS"));
        LoadCachedMDTRecords(Context, *mdt);
        mdt->AllowManualInput = true;
        control = mdt;
        break;
    }
    case -13:
        control = lookup(TKWSVLUSStyle::LUSStylePhysicalLocation, QStringLiteral("LUS"));
        break;
    case -6: {
        TSVLUS* container = lookup(TKWSVLUSStyle::LUSStyleContainer, QStringLiteral("LUS"));
        container->AllowManualInput = true;
        control = container;
        break;
    }
    case -16:
    case -5:
    case -4:
    case -3:
    case -1:
        return false;
    default:
        if (Kind < -22 || Kind > 4)
            return false;
        control = NewSearchFormField(FormBox, SearchFormDateRanges, QStringLiteral("DTP"));
        control->setMinimumHeight(kDateRangeHeight);
        break;
    }
    control->ID = FieldID;
    control->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    control->SetCaption(Caption);
    FormLayout->insertWidget(FormLayout->count() - 1, control);
    TKWFollowInTabOrder(SBox, FormBox->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    LoadFieldHistory(control);
    return true;
}

void TSearchByDT::OKBtnClick()
{
    const TKWSearchOptions options = Context.SearchOptions();
    std::optional<QStringList> slots = Query.NewTabSlots(options);
    if (!slots)
        return;
    QStringList& query = *slots;
    query[QuerySlot::DocumentType] = QString::number(DTTag);
    QStringList blocks;
    for (TSVTxt* text : std::as_const(SearchFormTexts)) {
        const QString trimmed = text->Text().trimmed();
        if (trimmed.isEmpty())
            continue;
        if (text->ID == -12)
            query[QuerySlot::DocumentContents] = trimmed;
        else
            blocks << FieldBlock(text->ID, kBlockText, text->Text());
        text->SaveHistory();
        text->LoadHistory();
    }
    for (TSVInt* number : std::as_const(SearchFormIntegers)) {
        if (number->Text().trimmed().isEmpty())
            continue;
        if (!number->Validate(false))
            return;
        blocks << FieldBlock(number->ID, kBlockInteger, number->Text());
        number->SaveHistory();
        number->LoadHistory();
    }
    for (TSVDTP2* range : std::as_const(SearchFormDateRanges)) {
        if (range->Text().isEmpty() && range->Text2().isEmpty())
            continue;
        if (!range->Validate(true, false, false))
            return;
        const QString value = range->Text() + u' ' + range->Text2();
        if (const int slot = DateRangeSlot(range->ID); slot >= 0)
            query[slot] = value;
        else
            blocks << FieldBlock(range->ID, kBlockDateRange, value);
    }
    for (TSVBool* yesNo : std::as_const(SearchFormBools))
        blocks << FieldBlock(yesNo->ID, kBlockYesNo, FlagText(yesNo->Checked()));
    for (TSVLUS* lookup : std::as_const(SearchFormLookups)) {
        switch (lookup->ID) {
        case -13:
            query[QuerySlot::PhysicalLocation] = lookup->Value().value(0);
            continue;
        case -6:
            query[QuerySlot::Container] = lookup->Text().trimmed();
            continue;
        case -17:
            if (!lookup->ResolveMDTText())
                return;
            query[QuerySlot::MDTRecords] = IDList(lookup->Value());
            continue;
        case -18:
            query[QuerySlot::Hold] = lookup->Value().value(0);
            continue;
        case -19:
            query[QuerySlot::RetentionSchedule] = lookup->Value().value(0);
            continue;
        case -22:
            query[QuerySlot::DestroyedBy] = lookup->Value().value(0);
            continue;
        default:
            break;
        }
        if (lookup->Style() == TKWSVLUSStyle::LUSStyleUDFLUS && !lookup->Text().trimmed().isEmpty())
            blocks << FieldBlock(lookup->ID, kBlockLookup, lookup->Text());
    }
    query << blocks;
    Query.PrepareSearchTP(QStringLiteral("Executing Query - Waiting on Reply..."));
    Query.ResetSearchContext(TSearchOrigin::ByDT);
    Query.State.MyDocsOnly = MyDocsChk->isChecked();
    Query.State.MissingDocsOnly = MissingDocsChk->isChecked();
    Query.State.BCScan = BCScanChk->isChecked();
    Query.SendTabSearch(query, SearchMethod(options), Query.SearchFlagHeaders());
}

void TSearchByDT::ClearSearchBtnClick()
{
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
