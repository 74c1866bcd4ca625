#include "SVMDT.h"

#include "SVMDTUI.h"

const TSVRecordFamily& MDTFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("MDT"),
        .DisplayName = QStringLiteral("Master Document Type"),
        .PluralName = QStringLiteral("Master Document Types"),
        .MethodGet = TKWMethod::MethodGetMDT,
        .MethodModify = TKWMethod::MethodModifyMDT,
        .RecordClientSize = {668, 665},
        .RecordMinimumSize = {550, 692},
        .RecordFallbackSize = {668, 665},
        .Columns = {},
        .ChecksOnOK = true,
        .SingleRecord = true,
    };
    return family;
}

TSVMDTUIFrm* TSVMDT::MDTForm() const
{
    return static_cast<TSVMDTUIFrm*>(Form());
}

std::unique_ptr<TSVRecordUIFrm> TSVMDT::NewForm() const
{
    return std::make_unique<TSVMDTUIFrm>();
}

void TSVMDT::PrepareForm(TSVRecordUIFrm& Form)
{
    static_cast<TSVMDTUIFrm&>(Form).PickFolder = PickFolder;
}

int TSVMDT::GetMDT(TSVTP* CallerTP, bool Show, bool Modal)
{
    return Get(QString(), CallerTP, Show, Modal);
}

QString TSVMDT::MDTName() const
{
    return MDTForm() ? MDTForm()->SavedMDTName : QString();
}
