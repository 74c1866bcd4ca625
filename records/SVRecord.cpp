#include "SVRecord.h"

#include "CommaText.h"

#include "SVTP.h"

TSVRecord::TSVRecord(QWidget* Owner, const TSVRecordFamily& Family)
    : QObject(Owner), UI(FamilyUIDefaults(Owner)), family_(Family)
{
}

TSVRecord::~TSVRecord()
{
    Abort();
}

void TSVRecord::OpenFromList(const QString& Caption, const QString& RegKeyPath, TOnCompleteActionEvent Changed)
{
    OnComplete = std::move(Changed);
    UI.Position.StayOnTop = true;
    UI.Caption = Caption;
    UI.Parent.IdleMsg.clear();
    UI.Settings.RegKeyPath = RegKeyPath;
}

void TSVRecord::Abort()
{
    if (form_)
        form_->TP->Abort();
}

TSVRecordUIFrm& TSVRecord::EnsureForm()
{
    if (!form_) {
        form_ = NewForm();
        form_->OwnerComplete = [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
            RelayComplete(text, headers, id, action);
        };
        form_->OwnerCancelled = [this](int, TSVAction action) { RelayCancelled(action); };
        form_->OwnerFailure = [this](const QString& text, int code, int, TSVAction action) {
            RelayFailure(text, code, action);
        };
    }
    form_->Prepare(UI, family_.DisplayName,
                   QStringLiteral("Requesting ") + family_.DisplayName + QStringLiteral(" - Waiting On Reply..."));
    PrepareForm(*form_);
    return *form_;
}

void TSVRecord::Address(TSVRecordUIFrm& form, const QString& IDText, TSVAction Action)
{
    bool ok = false;
    const int id = IDText.toInt(&ok);
    ID = ok ? id : -1;
    form.TP->ID = ID;
    form.TP->Action = Action;
}

void TSVRecord::Aim(TSVRecordUIFrm& form, TSVTP* CallerTP, TKWMethod Method, const QString& MethodText)
{
    CopyConnection(*CallerTP, *form.TP);
    form.TP->Server.RequestHeaders.clear();
    form.TP->Server.Method = Method;
    form.TP->Server.MethodText = MethodText;
}

int TSVRecord::Present(bool Show, bool Modal)
{
    return Show ? form_->ShowForm(Modal) : 0;
}

int TSVRecord::Get(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    return View(IDText, CallerTP, family_.MethodGet, family_.MethodText("View"), !family_.SingleRecord, Show, Modal);
}

int TSVRecord::View(const QString& IDText, TSVTP* CallerTP, TKWMethod Method, const QString& MethodText, bool SendID,
                    bool Show, bool Modal)
{
    TSVRecordUIFrm& form = EnsureForm();
    Address(form, IDText, TSVAction::ActionView);
    form.ShowStatus(form.TP->UI.Parent.ActiveMsg);
    Aim(form, CallerTP, Method, MethodText);
    form.TP->PostParams = SendID ? QStringList{QString::number(ID)} : QStringList();
    form.TP->GetData();
    form.PrepareView();
    return Present(Show, Modal);
}

int TSVRecord::Create(TSVTP* CallerTP, bool Show, bool Modal)
{
    TSVRecordUIFrm& form = EnsureForm();
    form.TP->Action = TSVAction::ActionCreate;
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    Aim(form, CallerTP, family_.MethodCreate, family_.MethodText("Create"));
    form.PrepareCreate();
    return Present(Show, Modal);
}

int TSVRecord::Delete(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    TSVRecordUIFrm& form = EnsureForm();
    Address(form, IDText, TSVAction::ActionDelete);
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    Aim(form, CallerTP, family_.MethodDelete, family_.MethodText("Delete"));
    form.PrepareDelete();
    // Several records go in one request, one parameter each ("12,15"); a single ID as a number.
    form.TP->PostParams = ID >= 0 ? QStringList{QString::number(ID)} : ReadCommaText(IDText);
    form.TP->GetData();
    return Present(Show, Modal);
}

int TSVRecord::Show(bool Modal)
{
    return EnsureForm().ShowForm(Modal);
}

void TSVRecord::RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID,
                              TSVAction Action)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnComplete)
        OnComplete(ResponseText, JoinHeaderNames(ResponseHeaders), ID, Action);
}

void TSVRecord::RelayCancelled(TSVAction Action)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnCancelled)
        OnCancelled(ID, Action);
}

void TSVRecord::RelayFailure(const QString& StatusText, int StatusCode, TSVAction Action)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnFailure)
        OnFailure(StatusText, StatusCode, ID, Action);
}

QStringList JoinHeaderNames(QStringList ResponseHeaders)
{
    for (QString& line : ResponseHeaders)
        line.replace(QStringLiteral(": "), QStringLiteral(":"));
    return ResponseHeaders;
}
