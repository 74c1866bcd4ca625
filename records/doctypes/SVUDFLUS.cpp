#include "SVUDFLUS.h"

#include "SVRecord.h"
#include "SVTP.h"
#include "SVUDFLUSUI.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

const TSVRecordFamily& UDFLUSFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("UDFLUS"),
        .DisplayName = QStringLiteral("User-Defined Field Lookup Set"),
        .PluralName = QStringLiteral("User-Defined Field Lookup Sets"),
        .MethodEnum = TKWMethod::MethodEnumUDFs,
        .MethodGet = TKWMethod::MethodGetUDFLUS,
        .MethodCreate = TKWMethod::MethodCreateUDFLUS,
        .MethodModify = TKWMethod::MethodModifyUDF,
        .MethodDelete = TKWMethod::MethodDeleteUDF,
        .RecordClientSize = {784, 609},
        .RecordMinimumSize = {792, 636},
        .RecordFallbackSize = {800, 645},
        .Columns = {},
    };
    return family;
}

TSVUDFLUS::TSVUDFLUS(QWidget* Owner) : QObject(Owner), UI(FamilyUIDefaults(Owner)) {}

TSVUDFLUS::~TSVUDFLUS()
{
    Abort();
}

TreeGridView* TSVUDFLUS::Items() const
{
    return form_ ? form_->FTV : nullptr;
}

void TSVUDFLUS::Abort()
{
    if (form_)
        form_->TP->Abort();
}

TSVUDFLUSUIFrm& TSVUDFLUS::EnsureForm()
{
    if (!form_) {
        form_ = std::make_unique<TSVUDFLUSUIFrm>();
        form_->OwnerComplete = [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
            RelayComplete(text, headers, id, action);
        };
        form_->OwnerCancelled = [this](int, TSVAction action) { RelayCancelled(action); };
        form_->OwnerFailure = [this](const QString& text, int code, int, TSVAction action) {
            RelayFailure(text, code, action);
        };
    }
    const TSVRecordFamily& family = UDFLUSFamily();
    form_->Prepare(UI, family.DisplayName, QStringLiteral("Requesting User-Defined Field - Waiting On Reply..."));
    form_->NameLbl->show();
    form_->NameTxt->show();
    form_->RequiredChk->show();
    return *form_;
}

void TSVUDFLUS::Address(TSVUDFLUSUIFrm& form, const QString& IDText)
{
    bool ok = false;
    const int id = IDText.toInt(&ok);
    ID = ok ? id : -1;
    form.TP->ID = ID;
    form.SetIDText(IDText);
}

int TSVUDFLUS::Present(bool Show, bool Modal)
{
    return Show ? form_->ShowForm(Modal) : 0;
}

int TSVUDFLUS::GetUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    View(IDText, CallerTP, {}, TSVUDFLUSState::Modify);
    return Present(Show, Modal);
}

int TSVUDFLUS::GetUDFLUSItems(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal, const QString& CVMDTID)
{
    View(IDText, CallerTP, {QStringLiteral("CV_MDTID: ") + CVMDTID}, TSVUDFLUSState::Picker);
    return Present(Show, Modal);
}

void TSVUDFLUS::View(const QString& IDText, TSVTP* CallerTP, const QStringList& Headers, TSVUDFLUSState State)
{
    TSVUDFLUSUIFrm& form = EnsureForm();
    Address(form, IDText);
    form.TP->Action = TSVAction::ActionView;
    form.ShowStatus(form.TP->UI.Parent.ActiveMsg);
    CopyConnection(*CallerTP, *form.TP);
    form.TP->Server.MethodText = QStringLiteral("View UDF Lookup Set");
    form.TP->Server.Method = TKWMethod::MethodGetUDFLUS;
    form.TP->Server.RequestHeaders = Headers;
    form.TP->PostParams = {QString::number(ID)};
    form.TP->GetData();
    form.PrepareView(State);
}

int TSVUDFLUS::CreateUDFLUS(TSVTP* CallerTP, bool Show, bool Modal)
{
    TSVUDFLUSUIFrm& form = EnsureForm();
    form.TP->Action = TSVAction::ActionCreate;
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    CopyConnection(*CallerTP, *form.TP);
    form.TP->Server.MethodText = QStringLiteral("Create UDF Lookup Set");
    form.TP->Server.Method = TKWMethod::MethodCreateUDFLUS;
    form.PrepareCreate();
    return Present(Show, Modal);
}

int TSVUDFLUS::DeleteUDFLUS(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    TSVUDFLUSUIFrm& form = EnsureForm();
    Address(form, IDText);
    form.TP->Action = TSVAction::ActionDelete;
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    CopyConnection(*CallerTP, *form.TP);
    form.TP->Server.MethodText = QStringLiteral("Delete UDF Lookup Set");
    form.TP->Server.Method = TKWMethod::MethodDeleteUDF;
    form.TP->Server.RequestHeaders.clear();
    form.PrepareDelete();
    form.TP->PostParams = {QString::number(ID)};
    form.TP->GetData();
    return Present(Show, Modal);
}

int TSVUDFLUS::Show(bool Modal)
{
    return EnsureForm().ShowForm(Modal);
}

void TSVUDFLUS::RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID,
                              TSVAction Action)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnComplete)
        OnComplete(ResponseText, JoinHeaderNames(ResponseHeaders), ID, Action);
}

void TSVUDFLUS::RelayCancelled(TSVAction Action)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnCancelled)
        OnCancelled(ID, Action);
}

void TSVUDFLUS::RelayFailure(const QString& StatusText, int StatusCode, TSVAction Action)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnFailure)
        OnFailure(StatusText, StatusCode, ID, Action);
}
