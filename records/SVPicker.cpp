#include "SVPicker.h"

#include "SVRecord.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TSVPickerUIFrm::TSVPickerUIFrm(const TSVRecordFamily& Family)
    : TSVGridForm(Family, Family.ListFormName(), Family.ListFallbackSize)
{
    setWindowTitle(Family.PluralName);
    FTV = new TreeGridView(this);
    FTV->setObjectName(QStringLiteral("FTV"));
    FTV->setUniformRowHeights(true);
    FTV->setSelectionBehavior(QAbstractItemView::SelectRows);
    FTV->showSelectionWithoutFocus();
    FTV->grid()->setCheckColumn(-1);

    CloseBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Enter is the tree's key to give or not: the button is never the dialog's default.
    CloseBtn->setAutoDefault(false);
    connect(CloseBtn, &QPushButton::clicked, this, &TSVPickerUIFrm::CloseBtnClick);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(CloseBtn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(FTV, 1);
    layout->addLayout(buttons);
    layout->addWidget(StatusPanel);

    TP->OnComplete = [this](const QString& text, const QStringList& headers, int id) { TPComplete(text, headers, id); };
    TP->OnFailure = [this](const QString& text, int code, int id) { TPFailure(text, code, id); };
    TP->OnCancelled = [this](int) {
        if (OwnerCancelled)
            OwnerCancelled();
    };
    resize(Family.ListClientSize);
}

void TSVPickerUIFrm::showEvent(QShowEvent* event)
{
    TSVGridForm::showEvent(event);
    SetLoading(true);
    FTV->setFocus();
}

void TSVPickerUIFrm::TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID)
{
    SetLoading(false);
    if (FillFromReply(ResponseText, ID) && OwnerComplete)
        OwnerComplete(ResponseText, ResponseHeaders);
}

void TSVPickerUIFrm::TPFailure(const QString& StatusText, int StatusCode, int ID)
{
    SetLoading(false);
    ShowFailureBox(StatusText, StatusCode, ID);
    if (OwnerFailure)
        OwnerFailure(StatusText, StatusCode);
}

TSVPicker::TSVPicker(QWidget* Owner, const TSVRecordFamily& Family)
    : QObject(Owner), UI(FamilyUIDefaults(Owner)), family_(Family)
{
}

TSVPicker::~TSVPicker()
{
    Abort();
}

TreeGridView* TSVPicker::Items() const
{
    return form_ ? form_->FTV : nullptr;
}

void TSVPicker::Abort()
{
    if (form_)
        form_->TP->Abort();
}

int TSVPicker::Show(bool Modal)
{
    return EnsureForm().ShowForm(Modal);
}

TSVPickerUIFrm& TSVPicker::EnsureForm()
{
    if (!form_) {
        form_ = NewForm();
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
    form_->Prepare(UI, family_.PluralName,
                   QStringLiteral("Requesting ") + family_.PluralName + QStringLiteral(" - Waiting On Reply..."));
    return *form_;
}

void TSVPicker::ShowIdle()
{
    form_->ShowStatus(form_->TP->UI.Parent.IdleMsg);
}

int TSVPicker::Request(TSVTP* CallerTP, bool Show, bool Modal, const std::function<void(TSVTP&)>& FamilyStep)
{
    TSVPickerUIFrm& form = EnsureForm();
    form.ShowStatus(form.TP->UI.Parent.ActiveMsg);
    CopyConnection(*CallerTP, *form.TP);
    if (FamilyStep)
        FamilyStep(*form.TP);
    form.TP->Server.Method = family_.MethodEnum;
    form.TP->GetData();
    return Show ? form.ShowForm(Modal) : 0;
}
