#include "SVMDTQueryUI.h"

#include "MDTFieldBand.h"
#include "SVMDTQuery.h"
#include "SVMDTRecs.h"
#include "SearchQuery.h"

#include "CommaText.h"
#include "Dialogs.h"
#include "SVBool.h"
#include "SVDTP2.h"
#include "SVInt.h"
#include "SVLUS.h"
#include "SVTP.h"
#include "SVTxt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

Q_LOGGING_CATEGORY(lcMDTQuery, "stavlin.client.mdtquery")

namespace {

// Where the fields of a search form sit: one band per reply line, 40 pixels apart from y 10, a
// date range taking 21 more; a line of a kind this client does not know keeps its band empty.
constexpr int kFirstTop = 10;
constexpr int kBandHeight = 40;
constexpr int kDateRangeExtra = 21;
constexpr int kDateRangeHeight = 59;

enum FieldKind { KindText, KindInteger, KindDateRange, KindYesNo, KindLookupSet };

}  // namespace

TSVMDTQueryUIFrm::TSVMDTQueryUIFrm()
    : TMDTFieldWindow(QStringLiteral("SVMDTQueryUIFrm"), QStringLiteral("Master Document Type Record Search"))
{
    SearchBtn = MakeButtons("SearchBtn", QStringLiteral("&Search"));
    connect(SearchBtn, &QPushButton::clicked, this, &TSVMDTQueryUIFrm::SearchBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 4, 6, 4);
    buttons->addStretch(1);
    buttons->addWidget(SearchBtn);
    buttons->addWidget(CancelBtn);
    LayOut(buttons);
    resize(409, 419);

    TP->OnComplete = [this](const QString& text, const QStringList&, int) { TPComplete(text); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
}

void TSVMDTQueryUIFrm::FormShow()
{
    PlaceWindow();
    setResult(0);
    // The form is asked for at every show, so values typed before are gone; the fields' own
    // histories remain.
    TP->UI.Display = false;
    TP->UI.Parent.StatusLabel = StatusLbl;
    TP->UI.Parent.PB = StatusPB;
    TP->UI.Parent.ActiveMsg =
        QStringLiteral("Requesting  '") + MDTName + QStringLiteral("' Search Form - Waiting on Reply...");
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP->Server.Method = TKWMethod::MethodGetMDTSF;
    TP->Server.MethodText = QStringLiteral("Get MDT SF");
    TP->Server.RequestHeaders.clear();
    TP->PostParams.clear();
    TP->GetData();
    SB->setEnabled(true);
}

void TSVMDTQueryUIFrm::TPComplete(const QString& ResponseText)
{
    BuildFields(ResponseText);
}

void TSVMDTQueryUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    // The form stays without fields, so only Cancel is left.
    ShowFailureBox(StatusText, StatusCode, ID);
}

void TSVMDTQueryUIFrm::ClearFields()
{
    fields_->ClearFields();
    TxtFields.clear();
    IntFields.clear();
    DTPFields.clear();
    BoolFields.clear();
    UDFLUSFields.clear();
}

void TSVMDTQueryUIFrm::BuildFields(const QString& ResponseText)
{
    SB->show();
    fields_->setUpdatesEnabled(false);
    ClearFields();
    TSVFieldControl* first = nullptr;
    int top = kFirstTop;
    for (const QString& line : ReadCommaText(ResponseText)) {
        const QStringList field = ReadCommaText(line);
        bool known = false;
        const int kind = field.value(2).trimmed().toInt(&known);
        TSVFieldControl* control =
            known ? AddField(kind, field.value(0).trimmed().toInt(), field.value(1), top) : nullptr;
        if (!control)
            qCInfo(lcMDTQuery) << "A search field of unknown kind" << field.value(2) << "gets no control";
        if (control && !first)
            first = control;
        if (kind == KindDateRange && control)
            top += kDateRangeExtra;
        top += kBandHeight;
    }
    fields_->setMinimumHeight(top);
    fields_->setUpdatesEnabled(true);
    SearchBtn->setEnabled(true);
    if (first)
        first->SetFocus();
}

TSVFieldControl* TSVMDTQueryUIFrm::AddField(int Kind, int ID, const QString& Caption, int Top)
{
    TSVFieldControl* control = nullptr;
    switch (Kind) {
    case KindText:
        control = NewSearchFormField(fields_, TxtFields, QStringLiteral("Txt"));
        break;
    case KindInteger:
        control = NewSearchFormField(fields_, IntFields, QStringLiteral("Int"));
        break;
    case KindDateRange:
        control = NewSearchFormField(fields_, DTPFields, QStringLiteral("DTP"));
        break;
    case KindYesNo:
        control = NewSearchFormField(fields_, BoolFields, QStringLiteral("Bool"));
        break;
    case KindLookupSet: {
        TSVLUS* lookup = NewSearchFormField(fields_, UDFLUSFields, QStringLiteral("UDFLUS"));
        lookup->TP = TP;
        // The style first: setting the ID then loads the field's cached items.
        lookup->SetStyle(TKWSVLUSStyle::LUSStyleUDFLUS);
        lookup->SetBtnGlyph(QIcon(MDTLookupGlyph()));
        control = lookup;
        break;
    }
    default:
        return nullptr;
    }
    control->ID = ID;
    if (auto* lookup = qobject_cast<TSVLUS*>(control))
        lookup->SetID(ID);
    control->SetCaptionAlign(TKWSVCaptionAlign::CATop);
    control->SetCaption(Caption);
    const int height = Kind == KindDateRange ? kDateRangeHeight : control->height();
    fields_->Place(control, Top, height);
    LoadFieldHistory(control);
    return control;
}

std::optional<QStringList> TSVMDTQueryUIFrm::Criteria()
{
    return MDTFieldCriteria({TxtFields, IntFields, DTPFields, BoolFields, UDFLUSFields});
}

void TSVMDTQueryUIFrm::SearchBtnClick()
{
    const std::optional<QStringList> criteria = Criteria();
    if (!criteria)
        return;
    if (criteria->isEmpty()) {
        platform::Dialogs::tellTopMost(platform::DialogIcon::Information,
                                       QStringLiteral("Please provide at least one search parameter."), this);
        return;
    }
    if (!MDTRecs) {
        qCWarning(lcMDTQuery) << "The search has no records list to run on";
        return;
    }
    MDTRecs->MDTName = MDTName;
    TSVTP& recordsTP = *MDTRecs->TP;
    CopyConnection(*TP, recordsTP);
    recordsTP.UI.Parent.ActiveMsg = QStringLiteral("Executing ") + MDTName + QStringLiteral(" Query - Waiting on Reply...");
    recordsTP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    recordsTP.UI.Display = false;
    recordsTP.Server.Method = TKWMethod::MethodGetMDTRecords;
    recordsTP.Server.MethodText = QStringLiteral("Get MDT Records");
    // A view of the records window (unlinked, duplicates, by unique value) leaves its header
    // line behind; a search by the fields would silently be narrowed by it.
    recordsTP.Server.RequestHeaders.clear();
    recordsTP.PostParams = *criteria;
    if (ShowRecs)
        MDTRecs->Show(Query, false, false, false);
    MDTRecs->SendQuery();
    // Left to the caller, the records are its to show once the search has closed with OK.
    if (ShowRecs)
        close();
    else
        done(mrOk);
}
