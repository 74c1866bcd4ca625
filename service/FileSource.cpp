/*
 * Turns a file's place below the watched folder into a record and uploads the file to it.
 * ProcessFile takes the document type and security names from the folder names, has the names
 * looked up, and fills a record entry from the resulting IDs. The steps share Tab.Vars: StoreReply
 * puts server replies there and later steps read them, so their order matters. Each step returns
 * an error text, and an empty one means it went through. Two combo boxes, stored with the tab's
 * settings, choose how the folder names are read.
 */
#include "FileSource.h"

#include "CommaText.h"
#include "ServiceUtils.h"
#include "SourceControls.h"
#include "SVTKWFiles.h"
#include "SVTP.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace service {

namespace {

// Both are item positions in the combo boxes filled by BuildControls: entry 1 of the order list
// and entry 1 of the security list. Reordering those items means changing these too.
constexpr int kSecurityObjectFirst = 1;
constexpr int kSecurityFlag = 1;

}  // namespace

// The two choices line up with the tab's folder rows.
void TFileSource::BuildControls(TSourceTab& Tab, QVBoxLayout&)
{
    FileOrderLbl = new QLabel(QStringLiteral("Order:"), &Tab);
    FileOrderLbl->setObjectName(QStringLiteral("FileOrderLbl"));
    FileOrderCB = new QComboBox(&Tab);
    FileOrderCB->setObjectName(QStringLiteral("FileOrderCB"));
    FileOrderCB->addItems({QStringLiteral("Folder #1 = Document Type, Folder #2 = Security Object"),
                           QStringLiteral("Folder #1 = Security Object, Folder #2 = Document Type")});
    FileSecurityLbl = new QLabel(QStringLiteral("Security:"), &Tab);
    FileSecurityLbl->setObjectName(QStringLiteral("FileSecurityLbl"));
    FileSecurityCB = new QComboBox(&Tab);
    FileSecurityCB->setObjectName(QStringLiteral("FileSecurityCB"));
    FileSecurityCB->addItems({QStringLiteral("Security Group"), QStringLiteral("Security Flag")});
    FileOrderLbl->setBuddy(FileOrderCB);
    FileSecurityLbl->setBuddy(FileSecurityCB);
    Tab.FolderRows->addRow(FileOrderLbl, FileOrderCB);
    Tab.FolderRows->addRow(FileSecurityLbl, FileSecurityCB);
    // The controls start hidden and appear when ShowControls is called with true.
    ShowControls(Tab, false);
}

void TFileSource::ShowControls(TSourceTab&, bool Show)
{
    for (QWidget* control : {static_cast<QWidget*>(FileOrderLbl), static_cast<QWidget*>(FileOrderCB),
                             static_cast<QWidget*>(FileSecurityLbl), static_cast<QWidget*>(FileSecurityCB)})
        control->setVisible(Show);
}

bool TFileSource::Ready(const TSourceTab&) const
{
    return true;
}

void TFileSource::StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply)
{
    switch (Method) {
    case TKWMethod::MethodCreateRecord:
        // The record ID is the second field of the reply; value() gives an empty ID when the reply
        // has fewer fields.
        Tab.Vars.RecordID = ReadCommaText(Reply).value(1);
        break;
    case TKWMethod::MethodGetSGIDByName:
        Tab.Vars.SGID = Reply;
        break;
    case TKWMethod::MethodGetSFIDByName:
        Tab.Vars.SFID = Reply;
        break;
    default:
        break;
    }
}

void TFileSource::LoadSettings(TSourceTab& Tab)
{
    FileOrderCB->setCurrentIndex(ItemIndexSetting(Tab, QStringLiteral("Order"), FileOrderCB->count()));
    FileSecurityCB->setCurrentIndex(ItemIndexSetting(Tab, QStringLiteral("Security"), FileSecurityCB->count()));
}

void TFileSource::SaveSettings(TSourceTab& Tab)
{
    // The choices are stored by position, not by text, so moving or inserting items changes what
    // an already stored setting means.
    WriteTabSetting(Tab, QStringLiteral("Order"), QString::number(FileOrderCB->currentIndex()));
    WriteTabSetting(Tab, QStringLiteral("Security"), QString::number(FileSecurityCB->currentIndex()));
}

// Fills DTName and SGName or SFName from the folders between the tab's folder and the file.
QString TFileSource::TakeFolderNames(TSourceTab& Tab) const
{
    Hopperly_Vars& vars = Tab.Vars;
    // The first watched folder counts as the tab's folder; the text of the folder edit stands in
    // when the list is empty.
    const QString tabFolder = vars.WatchedFolders.value(0, Tab.DirLE->text());
    const std::optional<QStringList> below = FolderNamesBetween(tabFolder, vars.FilePath);
    // No value means the file lies outside the folder, while an empty list means it lies directly
    // in it; the two get different messages.
    if (!below)
        return QStringLiteral("the file is not below the folder ") + tabFolder;
    const QStringList& names = *below;
    if (names.isEmpty())
        return QStringLiteral("the file lies directly in the folder; its folder names no document type");
    QString securityObject;
    // For Finance/Invoices/a.pdf this order gives the security object Finance and the document
    // type Invoices; the other order swaps them. Folders deeper than the second are ignored.
    if (FileOrderCB->currentIndex() == kSecurityObjectFirst) {
        if (names.size() < 2)
            return QStringLiteral("the file needs two folders: a security object, then a document type");
        securityObject = names[0];
        vars.DTName = names[1];
    } else {
        vars.DTName = names[0];
        // In this order the second folder is optional: value(1) gives an empty name when it is
        // missing, and LookUpSecurity then asks for nothing.
        securityObject = names.value(1);
    }
    if (FileSecurityCB->currentIndex() == kSecurityFlag)
        vars.SFName = securityObject;
    else
        vars.SGName = securityObject;
    return {};
}

QString TFileSource::LookUpSecurity(TSourceTab& Tab) const
{
    Hopperly_Vars& vars = Tab.Vars;
    // The same combo box decided in TakeFolderNames which of the two names was filled, so both
    // methods must read it alike.
    const bool flag = FileSecurityCB->currentIndex() == kSecurityFlag;
    const QString& name = flag ? vars.SFName : vars.SGName;
    // A file without a security folder is no error; its record is made without this lookup.
    if (name.isEmpty())
        return {};
    const QString what = flag ? QStringLiteral("security flag") : QStringLiteral("security group");
    if (!Tab.SyncRequest(flag ? TKWMethod::MethodGetSFIDByName : TKWMethod::MethodGetSGIDByName,
                         flag ? QStringLiteral("GetSFIDByName") : QStringLiteral("GetSGIDByName"),
                         flag ? QStringLiteral("Performing Security Flag Lookup - Waiting on Reply...")
                              : QStringLiteral("Performing Security Group Lookup - Waiting on Reply..."),
                         {name}))
        return QStringLiteral("the ") + what + QStringLiteral(" lookup failed: ") + vars.ErrorText;
    // Read only after the request, since StoreReply files the answer under SFID or SGID by the
    // request's method. An answer of 0 or nothing counts as an unknown name.
    const QString& id = flag ? vars.SFID : vars.SGID;
    if (id == u"0" || id.isEmpty())
        return QStringLiteral("the server knows no ") + what + QStringLiteral(" named ") + name;
    return {};
}

QString TFileSource::ProcessFile(TSourceTab& Tab)
{
    Hopperly_Vars& vars = Tab.Vars;
    // This has to come first: it sets DTName for the document type step and SFName or SGName for
    // the security lookup.
    if (QString failure = TakeFolderNames(Tab); !failure.isEmpty())
        return failure;
    if (QString failure = TakeDocumentType(Tab, vars.DTName); !failure.isEmpty())
        return failure;
    // A record made already, whose upload failed, needs no second lookup.
    if (vars.PendingRecordID.isEmpty()) {
        if (QString failure = LookUpSecurity(Tab); !failure.isEmpty())
            return failure;
    }
    Tab.UseVarsLogin();
    // The IDs must be in Tab.Vars by now. The title is the file's name without folder and
    // extension, so INV 12.pdf gives INV 12.
    TRecordEntryList entry = RecordUnder(vars.DTID, vars.MDTID);
    entry.Set(TEntryPos::SecurityFlags, vars.SFID);
    entry.Set(TEntryPos::SecurityGroups, vars.SGID);
    entry.Set(TEntryPos::Title, ExtractFileNameNoExt(vars.FilePath));
    return Tab.CreateRecordAndUpload(entry, {});
}

}  // namespace service
