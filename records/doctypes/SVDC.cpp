/*
 * Holds what sets the document cubbet record apart from the general record component: the family's
 * captions, server methods, sizes and list columns, the editor window it builds, and the order in
 * which a command prepares that window. A view or create first runs with showing turned off, then
 * tells the window its mode, and shows it last.
 */
#include "SVDC.h"

#include "SVDCUI.h"
#include "SVTP.h"

const TSVRecordFamily& DCFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("DC"),
        .DisplayName = QStringLiteral("Document Cubbet"),
        .PluralName = QStringLiteral("Document Cubbets"),
        .MethodEnum = TKWMethod::MethodEnumDCs,
        .MethodGet = TKWMethod::MethodGetDC,
        .MethodCreate = TKWMethod::MethodCreateDC,
        .MethodModify = TKWMethod::MethodModifyDC,
        .MethodDelete = TKWMethod::MethodDeleteDC,
        .RecordClientSize = {427, 269},
        .RecordMinimumSize = {305, 296},
        .Columns = {{QStringLiteral("Name"), 150, false}, {QStringLiteral("Path"), 263, false}},
    };
    return family;
}

TSVDCUIFrm* TSVDC::DCForm() const
{
    // The cast holds because NewForm builds this type.
    return static_cast<TSVDCUIFrm*>(Form());
}

std::unique_ptr<TSVRecordUIFrm> TSVDC::NewForm() const
{
    return std::make_unique<TSVDCUIFrm>();
}

void TSVDC::PrepareForm(TSVRecordUIFrm& Form)
{
    if (!Kelmarsh)
        return;
    Form.setWindowTitle(QStringLiteral("Kelmarsh"));
    // A message the caller has set for the running request is kept.
    if (UI.Parent.ActiveMsg.isEmpty())
        Form.TP->UI.Parent.ActiveMsg = QStringLiteral("Requesting Kelmarsh - Waiting On Reply...");
}

// The portal's cubbet is asked for without an ID. The commands prepare and send without showing,
// so that the window has the fields of its mode before it shows.
int TSVDC::GetDC(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    if (Kelmarsh)
        View(IDText, CallerTP, TKWMethod::MethodGetP2P, QStringLiteral("View KM"), false, false, false);
    else
        Get(IDText, CallerTP, false, false);
    DCForm()->PrepareViewDC(Kelmarsh);
    // Without Show the result is 0, as no dialog has run.
    return Show ? DCForm()->ShowForm(Modal) : 0;
}

int TSVDC::CreateDC(TSVTP* CallerTP, bool Show, bool Modal)
{
    Create(CallerTP, false, false);
    DCForm()->PrepareCreateDC();
    return Show ? DCForm()->ShowForm(Modal) : 0;
}

int TSVDC::DeleteDC(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal)
{
    return Delete(IDText, CallerTP, Show, Modal);
}
