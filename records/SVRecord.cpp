/*
 * Carries out requests on a record through an editor window that is created on first need and then
 * reused. Each operation readies the editor, takes over the caller's connection, sets method and
 * parameters and finally presents the window; Create() sends nothing itself. Results come back
 * through the editor's owner events to the relay methods, which restore the idle status text and
 * then call the component's own handlers.
 */
#include "SVRecord.h"

#include "CommaText.h"

#include "SVTP.h"

TSVRecordComponent::TSVRecordComponent(QWidget* Owner) : QObject(Owner), UI(FamilyUIDefaults(Owner)) {}

TSVRecordComponent::~TSVRecordComponent()
{
    Abort();
}

int TSVRecordComponent::Show(bool Modal)
{
    return EnsureEditor().ShowForm(Modal);
}

void TSVRecordComponent::Abort()
{
    // Without an editor this component has no request to stop.
    if (editor_)
        editor_->TP->Abort();
}

TSVEditorForm& TSVRecordComponent::EnsureEditor()
{
    // The handlers are bound once, but PrepareEditor() below runs on every call, so later changes
    // to UI reach an editor that already exists.
    if (!editor_) {
        editor_ = NewEditor();
        editor_->OwnerComplete = [this](const QString& text, const QStringList& headers, int id, TSVAction action) {
            RelayComplete(text, headers, id, action);
        };
        editor_->OwnerCancelled = [this](int, TSVAction action) { RelayCancelled(action); };
        editor_->OwnerFailure = [this](const QString& text, int code, int, TSVAction action) {
            RelayFailure(text, code, action);
        };
    }
    PrepareEditor(*editor_);
    return *editor_;
}

void TSVRecordComponent::Address(const QString& IDText)
{
    bool ok = false;
    const int id = IDText.toInt(&ok);
    // The editor must exist by now. "12" gives 12, while "12,15" is not a number and gives -1,
    // which Delete() takes as the sign to split the text.
    ID = ok ? id : -1;
    editor_->TP->ID = ID;
}

int TSVRecordComponent::Present(bool Show, bool Modal)
{
    // Without Show the request runs with no window and the result is 0.
    return Show ? editor_->ShowForm(Modal) : 0;
}

void TSVRecordComponent::RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID,
                                       TSVAction Action)
{
    editor_->ShowStatus(editor_->TP->UI.Parent.IdleMsg);
    // ID is the parameter here, as reported by the editor, and hides the member; the other two
    // relays pass the member.
    if (OnComplete)
        OnComplete(ResponseText, JoinHeaderNames(ResponseHeaders), ID, Action);
}

void TSVRecordComponent::RelayCancelled(TSVAction Action)
{
    editor_->ShowStatus(editor_->TP->UI.Parent.IdleMsg);
    if (OnCancelled)
        OnCancelled(ID, Action);
}

void TSVRecordComponent::RelayFailure(const QString& StatusText, int StatusCode, TSVAction Action)
{
    editor_->ShowStatus(editor_->TP->UI.Parent.IdleMsg);
    if (OnFailure)
        OnFailure(StatusText, StatusCode, ID, Action);
}

TSVRecord::TSVRecord(QWidget* Owner, const TSVRecordFamily& Family) : TSVRecordComponent(Owner), family_(Family) {}

void TSVRecord::OpenFromList(const QString& Caption, const QString& RegKeyPath, TOnCompleteActionEvent Changed)
{
    OnComplete = std::move(Changed);
    UI.Position.StayOnTop = true;
    UI.Caption = Caption;
    UI.Parent.IdleMsg.clear();
    UI.Settings.RegKeyPath = RegKeyPath;
}

void TSVRecord::PrepareEditor(TSVEditorForm& Editor)
{
    Editor.Prepare(UI, family_.DisplayName,
                   QStringLiteral("Requesting ") + family_.DisplayName + QStringLiteral(" - Waiting On Reply..."));
    // The cast is not checked at run time, so NewEditor() of a record has to supply a
    // TSVRecordUIFrm.
    PrepareForm(static_cast<TSVRecordUIFrm&>(Editor));
}

void TSVRecord::Address(TSVRecordUIFrm& form, const QString& IDText, TSVAction Action)
{
    TSVRecordComponent::Address(IDText);
    form.TP->Action = Action;
}

void TSVRecord::Aim(TSVRecordUIFrm& form, TSVTP* CallerTP, TKWMethod Method, const QString& MethodText)
{
    // The copy comes first, so headers and method set afterwards belong to this request alone.
    CopyConnection(*CallerTP, *form.TP);
    form.TP->Server.RequestHeaders.clear();
    form.TP->Server.Method = Method;
    form.TP->Server.MethodText = MethodText;
}

int TSVRecord::Get(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    // A family with a single record is asked for without an ID, which leaves PostParams empty.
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
    // A new record has no ID yet, so Address() is not called and ID keeps its earlier value.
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

QStringList JoinHeaderNames(QStringList ResponseHeaders)
{
    // The list was passed by value, so the caller's headers stay as they are. "Content-Type:
    // text/html" becomes "Content-Type:text/html"; a later ": " in the same line is shortened too.
    for (QString& line : ResponseHeaders)
        line.replace(QStringLiteral(": "), QStringLiteral(":"));
    return ResponseHeaders;
}
