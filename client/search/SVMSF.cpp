/*
 * Describes the one-per-user search form as a record family, and opens its window either on the
 * form the server holds or on the default one to create. The requests go through the inherited
 * View and Create.
 */
#include "SVMSF.h"

#include "SVMSFUI.h"

#include "SVTP.h"

const TSVRecordFamily& MSFFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("CSF"),
        .DisplayName = QStringLiteral("My Search Form"),
        .PluralName = QStringLiteral("My Search Forms"),
        .MethodGet = TKWMethod::MethodGetCSF,
        .MethodCreate = TKWMethod::MethodCreateCSF,
        .MethodModify = TKWMethod::MethodModifyCSF,
        .RecordClientSize = {342, 530},
        .RecordMinimumSize = {342, 300},
        .RecordFallbackSize = {342, 530},
        .Columns = {},
        .ChecksOnOK = true,
        .SingleRecord = true,
    };
    return family;
}

std::unique_ptr<TSVRecordUIFrm> TSVMSF::NewForm() const
{
    return std::make_unique<TSVMSFUIFrm>();
}

int TSVMSF::GetCSF(TSVTP* CallerTP, bool Show, bool Modal)
{
    return View(QString::number(ID), CallerTP, TKWMethod::MethodGetCSF, QStringLiteral("Get CSF"), false, Show, Modal);
}

int TSVMSF::CreateCSF(TSVTP* CallerTP, bool Show, bool Modal)
{
    // Nothing is shown yet: ShowDefaultForm puts the rows in before ShowForm. The cast holds
    // because NewForm makes a TSVMSFUIFrm.
    Create(CallerTP, false, false);
    auto& form = static_cast<TSVMSFUIFrm&>(*Form());
    form.ShowDefaultForm();
    return Show ? form.ShowForm(Modal) : 0;
}
