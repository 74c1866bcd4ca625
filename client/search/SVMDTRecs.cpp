#include "SVMDTRecs.h"

#include "SVMDTCI.h"
#include "SVMDTQuery.h"
#include "SVMDTRecsUI.h"

#include "SVTP.h"
#include "TreeGridView.h"

#include <QRegularExpression>
#include <QWidget>

const TSVRecordFamily& MDTRecordsFamily()
{
    static const TSVRecordFamily family{
        .X = QStringLiteral("MDTRecs"),
        .DisplayName = QStringLiteral("Master Document Type Record"),
        .PluralName = QStringLiteral("Master Document Type Records"),
        .MethodEnum = TKWMethod::MethodGetMDTRecords,
        .MethodDelete = TKWMethod::MethodDeleteMDTRecord,
        .RecordClientSize = QSize(409, 419),
        .ListClientSize = QSize(734, 415),
        .ListFallbackSize = QSize(750, 450),
        .Columns = {},
    };
    return family;
}

QString MDTPluralName(const QString& MDTName)
{
    if (MDTName.endsWith(u'y'))
        return MDTName.chopped(1) + QStringLiteral("ies");
    return MDTName + u's';
}

TSVMDTRecs::TSVMDTRecs(QObject* Owner)
    : QObject(Owner), UI(FamilyUIDefaults(qobject_cast<QWidget*>(Owner))),
      form_(std::make_unique<TSVMDTRecsUIFrm>())
{
    TP = form_->TP;
    Items = form_->FTV;
}

TSVMDTRecs::~TSVMDTRecs()
{
    TP->Abort();
}

int TSVMDTRecs::GetDisplayUDFCol() const
{
    return form_->Replied ? form_->DisplayUDFNumber + 1 : 1;
}

int TSVMDTRecs::GetDisplayUDF2Col() const
{
    return form_->Replied ? form_->DisplayUDF2Number + 1 : 1;
}

void TSVMDTRecs::PrepareForm(TSVMDTQuery* Query, bool CreateOnShow, bool SavedSearchesOnShow)
{
    TSVMDTRecsUIFrm& form = *form_;
    form.Prepare(UI, MDTName + QStringLiteral(" Records"), QStringLiteral("Executing ") + MDTName
                                                                + QStringLiteral(" Query - Waiting on Reply..."));
    form.TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    // The list is placed as its settings say, then stays below the windows it opens (the entry
    // form, the save dialog of an export): never on top.
    form.Position.StayOnTop = false;
    form.MDTName = MDTName;
    form.MDTCI = MDTCI;
    form.RavelbookRows = Ravelbooks;
    form.RegKeyPath = UI.Settings.RegKeyPath;
    form.Query = Query;
    form.CreateOnShow = CreateOnShow;
    form.SavedSearchesOnShow = SavedSearchesOnShow;
}

int TSVMDTRecs::Show(TSVMDTQuery* Query, bool Modal, bool CreateOnShow, bool SavedSearchesOnShow)
{
    PrepareForm(Query, CreateOnShow, SavedSearchesOnShow);
    return form_->ShowForm(Modal);
}

int TSVMDTRecs::GetRecordsByDisplayUDF(TSVMDTQuery* Query, const QString& Value, bool Modal)
{
    PrepareForm(Query, false, false);
    TSVMDTRecsUIFrm& form = *form_;
    form.ShowStatus(form.TP->UI.Parent.IdleMsg);
    if (TP != form.TP)
        CopyConnection(*TP, *form.TP);
    form.TP->UI.Parent.ActiveMsg = QStringLiteral("Executing ") + MDTName + QStringLiteral(" Query - Waiting on Reply...");
    form.TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    form.TP->UI.Display = false;
    form.TP->Server.Method = TKWMethod::MethodGetMDTRecordsByDisplayUDF;
    form.TP->Server.MethodText = QStringLiteral("Get MDT Records By Display UDF");
    // The server matches word by word: punctuation inside a name separates words as blanks do.
    QString words = Value;
    words.replace(QRegularExpression(QStringLiteral("[,._]")), QStringLiteral(" "));
    form.TP->PostParams = words.split(u' ', Qt::SkipEmptyParts);
    form.NoteQuery();
    form.TP->GetData();
    return form.ShowForm(Modal);
}

void TSVMDTRecs::SendQuery()
{
    form_->NoteQuery();
    TP->GetData();
}
