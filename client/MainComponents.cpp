/*
 * Creates the components shared by the main window, names them, and links those that work
 * together. Construction comes first and the links are set in the constructor body, when the
 * pointers they join are valid. It also supplies the folder picker that the MDT component calls
 * back, which shows either a local or a remote directory dialog.
 */
#include "MainComponents.h"

#include "SVMDT.h"
#include "SVMDTCI.h"
#include "SVDC.h"
#include "SVDCs.h"
#include "SVDTs.h"
#include "SVGuests.h"
#include "SVHolds.h"
#include "SVIcons.h"
#include "SVIconsUI.h"
#include "SVMDTQuery.h"
#include "SVMDTRecs.h"
#include "SVMSF.h"
#include "SVPLs.h"
#include "SVPeople2.h"
#include "SVPortal.h"
#include "SVRSs.h"
#include "SVSCs.h"
#include "SVSLs.h"
#include "SVUDFs.h"

#include "DirFrm.h"
#include "RemoteDirFrm.h"
#include "SVTP.h"

#include <QLineEdit>
#include <QWidget>

namespace {

// The name is set after construction, so a component's constructor cannot rely on objectName.
template <class Component, class OwnerType>
Component* Named(OwnerType* Owner, const char* Name)
{
    auto* component = new Component(Owner);
    component->setObjectName(QString::fromLatin1(Name));
    return component;
}

// The MDT editor's paths: a folder of this computer, or of the server's computer asked for with the
// editor's connection.
std::optional<QString> PickMDTFolder(bool Remote, const QString& Caption, const TSVTP& Connection)
{
    if (!Remote) {
        // A dialog that does not exist gives the same nullopt as a cancelled one, so the caller
        // sees both as no choice made.
        if (!DirFrm)
            return std::nullopt;
        DirFrm->setWindowTitle(Caption);
        if (DirFrm->exec() != QDialog::Accepted)
            return std::nullopt;
        return DirFrm->SelectedPath();
    }
    if (!RemoteDirFrm)
        return std::nullopt;
    // Copied on each call and before exec, so the dialog browses with the connection the editor
    // has now, not one left from an earlier use.
    CopyConnection(Connection, *RemoteDirFrm->TP);
    RemoteDirFrm->setWindowTitle(Caption);
    if (RemoteDirFrm->exec() != mrOk)
        return std::nullopt;
    // The text is taken as it stands when the dialog is accepted, so an empty path comes back as a
    // value and not as nullopt.
    return RemoteDirFrm->PathTxt->text();
}

}  // namespace

TMainComponents::TMainComponents(QWidget* Owner)
    : UDFs(Named<TSVUDFs>(Owner, "UDFs")),
      DCs(Named<TSVDCs>(Owner, "DCs")),
      Icons(Named<TSVIcons>(Owner, "Icons")),
      SLs(Named<TSVSLs>(Owner, "SLs")),
      SCs(Named<TSVSCs>(Owner, "SCs")),
      People2(Named<TSVPeople2>(Owner, "People2")),
      PLs(Named<TSVPLs>(Owner, "PLs")),
      DTs(Named<TSVDTs>(Owner, "DTs")),
      Holds(Named<TSVHolds>(Owner, "Holds")),
      RSs(Named<TSVRSs>(Owner, "RSs")),
      Guests(Named<TSVGuests>(Owner, "Guests")),
      Portal(Named<TSVPortal>(Owner, "Portal")),
      Kelmarsh(Named<TSVDC>(Owner, "Kelmarsh")),
      MDT(Named<TSVMDT>(Owner, "MDT")),
      MDTQuery(Named<TSVMDTQuery>(Owner, "MDTQuery")),
      MDTRecs(Named<TSVMDTRecs>(Owner, "MDTRecs")),
      MDTCI(Named<TSVMDTCI>(Owner, "MDTCI")),
      MSF(Named<TSVMSF>(Owner, "MSF"))
{
    // The search shows the records it finds; the records create and modify through MDTCI.
    MDTQuery->MDTRecs = MDTRecs;
    MDTQuery->ShowRecs = true;
    MDTRecs->MDTCI = MDTCI;
    // This is a second kind of use for the TSVDC class, and the flag is what sets the instance
    // apart.
    Kelmarsh->Kelmarsh = true;
    // The picker reads the dialog pointers only when called, so the dialogs may be created after
    // these components.
    MDT->PickFolder = PickMDTFolder;
}
