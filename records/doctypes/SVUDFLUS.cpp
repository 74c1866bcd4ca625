#include "SVUDFLUS.h"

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

TSVUDFLUS::TSVUDFLUS(QWidget* Owner) : TSVRecordComponent(Owner) {}

TSVUDFLUSUIFrm* TSVUDFLUS::Form() const
{
    return static_cast<TSVUDFLUSUIFrm*>(Editor());
}

TreeGridView* TSVUDFLUS::Items() const
{
    return Form() ? Form()->FTV : nullptr;
}

std::unique_ptr<TSVEditorForm> TSVUDFLUS::NewEditor() const
{
    return std::make_unique<TSVUDFLUSUIFrm>();
}

void TSVUDFLUS::PrepareEditor(TSVEditorForm& Editor)
{
    Editor.Prepare(UI, UDFLUSFamily().DisplayName, QStringLiteral("Requesting User-Defined Field - Waiting On Reply..."));
    auto& form = static_cast<TSVUDFLUSUIFrm&>(Editor);
    form.NameLbl->show();
    form.NameTxt->show();
    form.RequiredChk->show();
}

TSVUDFLUSUIFrm& TSVUDFLUS::EnsureForm()
{
    return static_cast<TSVUDFLUSUIFrm&>(EnsureEditor());
}

void TSVUDFLUS::Address(TSVUDFLUSUIFrm& form, const QString& IDText)
{
    TSVRecordComponent::Address(IDText);
    form.SetIDText(IDText);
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
