/*
 * Runs one grid window for the component's whole life and sends its list requests through that
 * window's own request component. Show and Request both go through EnsureGridForm, so changes to
 * UI take effect at the next use. Answers come back through three callbacks on the window, which
 * then call the component's events.
 */
#include "SVGridComponent.h"

#include "SVGridForm.h"
#include "SVRecord.h"
#include "SVTP.h"

TSVGridComponent::TSVGridComponent(QWidget* Owner, const TSVRecordFamily& Family)
    : QObject(Owner), UI(FamilyUIDefaults(Owner)), family_(Family)
{
}

TSVGridComponent::~TSVGridComponent()
{
    // The window still exists here, as members are destroyed only after this body has run.
    Abort();
}

TreeGridView* TSVGridComponent::Items() const
{
    return form_ ? form_->FTV : nullptr;
}

int TSVGridComponent::Show(bool Modal)
{
    return EnsureGridForm().ShowForm(Modal);
}

void TSVGridComponent::Abort()
{
    if (form_)
        form_->TP->Abort();
}

bool TSVGridComponent::AnswerArrived() const
{
    return form_ && form_->TP->AnswerArrived();
}

TSVGridForm& TSVGridComponent::EnsureGridForm()
{
    if (!form_) {
        form_ = NewGridForm();
        // Set once, when the window is made; OnComplete is looked up at each answer, so the owner
        // may change it between requests.
        form_->OwnerComplete = [this](const QString& text, const QStringList& headers) {
            ShowIdle();
            if (OnComplete)
                OnComplete(text, JoinHeaderNames(headers));
        };
        form_->OwnerCancelled = [this] {
            ShowIdle();
            if (OnCancelled)
                OnCancelled();
        };
        form_->OwnerFailure = [this](const QString& text, int code) {
            ShowIdle();
            if (OnFailure)
                OnFailure(text, code);
        };
    }
    PrepareGridForm(*form_);
    return *form_;
}

void TSVGridComponent::PrepareGridForm(TSVGridForm& Form)
{
    Form.Prepare(UI, family_.PluralName,
                 QStringLiteral("Requesting ") + family_.PluralName + QStringLiteral(" - Waiting On Reply..."));
}

int TSVGridComponent::Request(TSVTP* CallerTP, bool Show, bool Modal, const std::function<void(TSVTP&)>& FamilyStep)
{
    TSVGridForm& form = EnsureGridForm();
    // The text is the one EnsureGridForm has just prepared.
    form.ShowStatus(form.TP->UI.Parent.ActiveMsg);
    CopyConnection(*CallerTP, *form.TP);
    // Nothing an earlier request left on the window's component travels with this one.
    form.TP->Server.RequestHeaders.clear();
    form.TP->PostParams.clear();
    // Runs after the clearing, so what it adds is kept, and before Method is set, so the family's
    // method wins.
    if (FamilyStep)
        FamilyStep(*form.TP);
    form.TP->Server.Method = family_.MethodEnum;
    // Sent before the window shows, because a modal ShowForm returns only once the window closes.
    form.TP->GetData();
    return Show ? form.ShowForm(Modal) : 0;
}

void TSVGridComponent::ShowIdle()
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
}
