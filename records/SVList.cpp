#include "SVList.h"

#include "SVRecord.h"
#include "SVTP.h"
#include "TreeGridView.h"

TSVList::TSVList(QWidget* Owner, const TSVRecordFamily& Family)
    : QObject(Owner), UI(FamilyUIDefaults(Owner)), family_(Family)
{
}

TSVList::~TSVList()
{
    Abort();
}

TreeGridView* TSVList::Items() const
{
    return form_ ? form_->FTV : nullptr;
}

void TSVList::Abort()
{
    if (form_)
        form_->TP->Abort();
}

TSVListUIFrm& TSVList::EnsureForm()
{
    if (!form_) {
        form_ = NewForm();
        form_->OwnerComplete = [this](const QString& text, const QStringList& headers) {
            RelayComplete(text, headers);
        };
        form_->OwnerCancelled = [this] { RelayCancelled(); };
        form_->OwnerFailure = [this](const QString& text, int code) { RelayFailure(text, code); };
    }
    form_->Prepare(UI, family_.PluralName,
                   QStringLiteral("Requesting ") + family_.PluralName + QStringLiteral(" - Waiting On Reply..."));
    return *form_;
}

int TSVList::Enum(TSVTP* CallerTP, bool Show, bool Modal, const std::function<void(TSVTP&)>& FamilyStep)
{
    TSVListUIFrm& form = EnsureForm();
    form.ShowStatus(form.TP->UI.Parent.ActiveMsg);
    CopyConnection(*CallerTP, *form.TP);
    if (FamilyStep)
        FamilyStep(*form.TP);
    form.TP->Server.Method = family_.MethodEnum;
    form.TP->GetData();
    return Show ? form.ShowForm(Modal) : 0;
}

int TSVList::Show(bool Modal)
{
    return EnsureForm().ShowForm(Modal);
}

void TSVList::RelayComplete(const QString& ResponseText, const QStringList& ResponseHeaders)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnComplete)
        OnComplete(ResponseText, JoinHeaderNames(ResponseHeaders));
}

void TSVList::RelayCancelled()
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnCancelled)
        OnCancelled();
}

void TSVList::RelayFailure(const QString& StatusText, int StatusCode)
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
    if (OnFailure)
        OnFailure(StatusText, StatusCode);
}

QList<TSVChosenRow> ChosenRows(const TreeGridView* Items, bool AllowSeveral)
{
    QList<TSVChosenRow> chosen;
    if (!Items)
        return chosen;
    const TreeGridModel* grid = Items->grid();
    if (AllowSeveral) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            const QModelIndex index = grid->index(row, 0);
            if (grid->isChecked(index))
                chosen.append({grid->tag(index), grid->row(index).cells});
        }
    }
    const QModelIndex focused = Items->currentIndex();
    if (chosen.isEmpty() && focused.isValid())
        chosen.append({grid->tag(focused), grid->row(focused).cells});
    return chosen;
}
