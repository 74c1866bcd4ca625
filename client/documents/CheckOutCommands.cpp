/*
 * Sends documents picked in the results tree to a check-out drawer or a PDF tray, one request
 * after another on a single component. A menu item or the stored preference leads to StartChain,
 * which requests the first document and leaves the other IDs in PendingTrayDocIDs. Each reply
 * comes back through the step registered for its method, which adds an entry to the drawer or tray
 * the server named, unchecks the row and hands over to NextOrShow. That either prepares the next
 * request or, with no IDs left, saves the lists and refreshes the window.
 */
#include "CheckOutCommands.h"

#include "CommandRoutes.h"
#include "DocumentRetrieval.h"
#include "KWTrays.h"
#include "MainContext.h"
#include "PDFTrays.h"
#include "PDFTraysFrm.h"
#include "WorkTraysFrm.h"
#include "ResultsTree.h"

#include "Dialogs.h"
#include "SVEntryForm.h"
#include "SVFormats.h"
#include "SVTKWFiles.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>

namespace {

QString Title()
{
    return QGuiApplication::applicationDisplayName();
}

// Returns the shared list itself, not a copy, so entries appended by the reply steps land in the
// list that is saved and shown.
TKWTrays& TraysOf(bool Drawer)
{
    return Drawer ? CheckOutTrays : PDFTrays;
}


void Warn(const QString& Caption, const QString& Text, QWidget* Owner)
{
    platform::MessageBoxRequest box;
    box.title = Caption;
    box.text = Text;
    box.icon = platform::DialogIcon::Warning;
    box.topMost = true;
    box.parent = Owner;
    platform::Dialogs::messageBox(box);
}

// Shown, restored when minimised, and brought to the front.
void ShowInFront(QWidget* Window)
{
    // With a null window the toolbar buttons do nothing.
    if (!Window)
        return;
    Window->showNormal();
    Window->raise();
    Window->activateWindow();
}

// The user who has the document checked out, from the type cell; "" when nobody has.
QString CheckedOutBy(const QString& TypeCell)
{
    const QStringList items = SplitTypeCell(TypeCell);
    // The user is the third item, so a cell with fewer than three items counts as not checked out.
    return items.size() >= 3 ? items.at(2) : QString();
}

}  // namespace

// Puts the record ID between base name and extension, so two documents of the same name get
// separate files in one drawer: folder "D:\Out\", ID 42 and "Plan.pdf" give "D:\Out\Plan.42.pdf".
// No separator is inserted after Folder, so it has to end in one.
QString CheckOutTarget(const QString& Folder, qint64 ID, const QString& FileName)
{
    const QString name = PlainFileName(FileName);
    // A name that PlainFileName would alter is refused rather than used in its altered form. The
    // empty result is what PrepareTarget takes as a refusal.
    if (name.isEmpty() || name != FileName || Folder.isEmpty())
        return {};
    return Folder + ExtractFileNameNoExt(name) + u'.' + QString::number(ID) + DocumentExtension(name);
}

// Builds the target's name with the stamp added after the ID, as in "Plan.42.<stamp>.pdf". The
// name is not tested here: PrepareTarget calls this only once CheckOutTarget has accepted it.
QString CheckOutBackupName(const QString& Folder, qint64 ID, const QString& FileName, const QString& Stamp)
{
    const QString name = PlainFileName(FileName);
    return Folder + ExtractFileNameNoExt(name) + u'.' + QString::number(ID) + u'.' + Stamp + DocumentExtension(name);
}

QString CheckOutStamp()
{
    // Slashes and colons cannot stand in a Windows file name, so a time such as "10:05:09" becomes
    // "100509" and the slashes of the day become hyphens.
    return DateTimeToStr(Now()).replace(u'/', u'-').remove(u':');
}

TCheckOutCommands::TCheckOutCommands(TMainContext& Context, TDocumentRetrieval& Retrieval)
    : Context(Context)
    , Retrieval(Retrieval)
{
    // The steps capture this object, so it has to live as long as Retrieval may call them. A step
    // returns true when it has sent another request on the component and false when the chain is
    // over.
    Retrieval.RegisterDocStep(TKWMethod::MethodCheckOutDocument, [this](TSVTP& Component, const QStringList& Headers) {
        return DrawerStep(Component, Headers);
    });
    Retrieval.RegisterDocStep(TKWMethod::MethodGetPDFDocument, [this](TSVTP& Component, const QStringList& Headers) {
        return TrayStep(Component, Headers);
    });
}

void TCheckOutCommands::PUMCheckOutClick(QMenu& Menu)
{
    Fill(Menu, TKind::Drawer);
}

void TCheckOutCommands::PUMPDFTraysClick(QMenu& Menu)
{
    Fill(Menu, TKind::Tray);
}

// Each item runs through the popup's routes under a name of its own: "PUMCheckOutWT<n>" or
// "PUMPDFTray<n>".
void TCheckOutCommands::Fill(QMenu& Menu, TKind Kind)
{
    const bool drawer = Kind == TKind::Drawer;
    Menu.clear();
    TKWTrays& trays = TraysOf(drawer);
    TCommandRoutes& commands = Context.Commands();
    for (int index = 1; index <= trays.Count(); ++index) {
        const TKWTray& tray = *trays.Tray(index);
        // A deleted entry keeps its number, so the others are not renumbered: with the second of
        // three deleted, the menu offers 1 and 3. The same number later goes to the server.
        if (tray.Deleted)
            continue;
        const QString name = (drawer ? QStringLiteral("PUMCheckOutWT") : QStringLiteral("PUMPDFTray")) + QString::number(index);
        QAction* item = Menu.addAction(drawer ? QStringLiteral("...to Check-Out Drawer '%1'").arg(tray.Name)
                                              : QStringLiteral("...'%1'").arg(tray.Name));
        item->setObjectName(name);
        // The route captures the number, not the tray, and StartChain looks it up again on the
        // click, so a tray deleted in the meantime gives a warning.
        if (drawer)
            commands.Route(name, [this, index] { PUMCheckOutWTClick(index); });
        else
            commands.Route(name, [this, index] { PUMPDFTrayClick(index); });
        // The menu is the connection's context object, so the connection ends with it. The name is
        // captured by value because it is local to this loop pass.
        QObject::connect(item, &QAction::triggered, &Menu, [&commands, name] { commands.Invoke(name); });
    }
    if (!Menu.isEmpty())
        return;
    // Nothing to send to: the design item stays, and does nothing.
    QAction* item = Menu.addAction(drawer ? QStringLiteral("...to Default Check-Out Drawer")
                                          : QStringLiteral("...to Default PDF Tray"));
    item->setObjectName(drawer ? QStringLiteral("PUMCheckOutWT1") : QStringLiteral("PUMPDFTray1"));
    item->setEnabled(false);
}

void TCheckOutCommands::PUMCheckOutWTClick(int Index)
{
    // Zero stands for the drawer in RetrievalDrawerIndex, which CheckOutToPreferredDrawer sets
    // just before it calls this.
    StartChain(TKind::Drawer, Index > 0 ? Index : RetrievalDrawerIndex);
}

// Finds the drawer by building the preference's sentence for each one and comparing it exactly,
// upper and lower case included. Of two drawers with the same name the lower number wins. True
// means only that a drawer matched: the check-out may still end without a request, for instance
// when no row is chosen. False means that nothing was started.
bool TCheckOutCommands::CheckOutToPreferredDrawer(const QString& PreferenceText)
{
    for (int index = 1; index <= CheckOutTrays.Count(); ++index) {
        const TKWTray& drawer = *CheckOutTrays.Tray(index);
        if (!drawer.Deleted && QStringLiteral("Check-Out to Check-Out Drawer '%1'").arg(drawer.Name) == PreferenceText) {
            RetrievalDrawerIndex = index;
            PUMCheckOutWTClick(0);
            return true;
        }
    }
    return false;
}

void TCheckOutCommands::PUMPDFTrayClick(int Index)
{
    StartChain(TKind::Tray, Index);
}

void TCheckOutCommands::WorkTraysTBtnClick()
{
    ShowInFront(WorkTraysFrm);
}

void TCheckOutCommands::PDFTraysTBtnClick()
{
    ShowInFront(PDFTraysFrm);
}

void TCheckOutCommands::StartChain(TKind Kind, int Index)
{
    const bool drawer = Kind == TKind::Drawer;
    const TKWTray* tray = TraysOf(drawer).Tray(Index);
    if (!tray || tray->Deleted) {
        Warn(Title(),
             drawer ? QStringLiteral("There is no check-out drawer %1 to check documents out into.").arg(Index)
                    : QStringLiteral("There is no PDF tray %1 to send documents to.").arg(Index),
             Context.Owner());
        return;
    }
    QModelIndex first;
    // The first document comes back in the index and the others in the list, which replaces what
    // was left of an earlier chain.
    PendingTrayDocIDs = ChosenIDs(Kind, first);
    // Leaves before a component is made, so there is none to end here.
    if (!first.isValid())
        return;
    const qint64 ID = Context.ResultsTree().grid()->tag(first);
    TSVTP& component =
        Retrieval.NewDocTP(int(ID), Title() + (drawer ? QStringLiteral(" Document Check-Out")
                                                      : QStringLiteral(" Send Document to PDF Tray")));
    // The method also decides which registered step gets the reply: DrawerStep for a check-out,
    // TrayStep for a PDF.
    component.Server.Method = drawer ? TKWMethod::MethodCheckOutDocument : TKWMethod::MethodGetPDFDocument;
    component.Server.MethodText = drawer ? QStringLiteral("Check-Out Document") : QStringLiteral("Get PDF Document");
    // Several documents open none of them; one opens when it has arrived.
    component.SaveAs.ExecuteOnComplete = PendingTrayDocIDs.isEmpty();
    // A refused name, a declined question or a failed rename sends nothing, so the component just
    // made has to be ended here.
    if (PrepareTarget(component, Kind, Index, first))
        component.GetFile();
    else
        Retrieval.EndDocTP(component);
}

// The rows of the command: the checked ones with a document (for a check-out, not those checked
// out by someone), the first of them taken off as First; without checked documents the focused
// row alone.
QStringList TCheckOutCommands::ChosenIDs(TKind Kind, QModelIndex& First) const
{
    TreeGridView& view = Context.ResultsTree();
    const TreeGridModel& grid = *view.grid();
    // An empty list with First set means one document; an empty list with First invalid means
    // nothing to do.
    if (grid.checkCounts().documents == 0) {
        const QModelIndex focused = Retrieval.FocusedRow();
        if (focused.isValid() && !grid.cell(focused, ResultsColumn::Filename).isEmpty())
            First = focused;
        return {};
    }
    QStringList IDs;
    for (const QModelIndex& row : view.shownRows()) {
        if (!grid.isChecked(row) || grid.cell(row, ResultsColumn::Filename).isEmpty())
            continue;
        // Applies to drawers only; a PDF tray also takes documents that someone has checked out.
        // If this skips every checked row, First stays invalid and StartChain sends nothing.
        if (Kind == TKind::Drawer && !CheckedOutBy(grid.cell(row, ResultsColumn::DocumentType)).isEmpty())
            continue;
        IDs.append(QString::number(grid.tag(row)));
    }
    // With rows 11, 12 and 13 checked and 12 checked out by someone, a drawer gets 11 as First and
    // "13" in the list; a tray gets 11, then "12" and "13". IDs are kept instead of indexes
    // because rows can move before their turn comes.
    if (!IDs.isEmpty())
        First = grid.find(IDs.takeFirst().toLongLong());
    return IDs;
}

// Points the component at the row's document: its target in the drawer or tray (an existing file
// is backed up or replaced once the user agreed) and its headers. False when the chain ends here.
bool TCheckOutCommands::PrepareTarget(TSVTP& Component, TKind Kind, int Index, const QModelIndex& Row)
{
    const bool drawer = Kind == TKind::Drawer;
    const TKWTray& tray = *TraysOf(drawer).Tray(Index);
    const TreeGridModel& grid = *Context.ResultsTree().grid();
    const qint64 ID = grid.tag(Row);
    const QString fileName = DocumentFileName(grid.cell(Row, ResultsColumn::Filename));
    // A tray file keeps the document's own name without the ID, so two documents of the same name
    // meet at one path and the second one raises the question below.
    const QString target = drawer ? CheckOutTarget(tray.Dir, ID, fileName)
                                  : (PlainFileName(fileName) == fileName ? tray.Dir + fileName : QString());
    // The second test is for trays: an empty file name equals its plain form, which makes the
    // target the bare folder and not an empty string.
    if (target.isEmpty() || PlainFileName(fileName).isEmpty()) {
        RefuseFileName(Context.Owner(), fileName);
        return false;
    }
    if (IsExistingFile(target, false)) {
        if (drawer) {
            const QString caption = Title() + QStringLiteral(" - Check-Out");
            // The stamp is taken once, before the question, so the name the user agrees to is the
            // one used for the rename.
            const QString backup = CheckOutBackupName(tray.Dir, ID, fileName, CheckOutStamp());
            if (!platform::Dialogs::askYesNo(caption,
                                             QStringLiteral("The file '%1' already exists.\r\n\r\nIt will be backed up "
                                                            "by renaming it to '%2'.\r\n\r\nDo you want to continue?")
                                                 .arg(target, backup),
                                             Context.Owner(), true))
                return false;
            // A backup of that name already there (two check-outs within a second) stops the rename;
            // the download must not replace the file then.
            if (!QFile::rename(target, backup) || !IsExistingFile(backup, false)) {
                Warn(caption,
                     QStringLiteral("The file rename was not successful.  It may be in use.\r\n\r\nPlease close any "
                                    "applications using the file and try again."),
                     Context.Owner());
                return false;
            }
        } else if (!platform::Dialogs::askYesNo(Title() + QStringLiteral(" - PDF Tray"),
                                                QStringLiteral("The file '%1' already exists.  Do you want to continue?")
                                                    .arg(target),
                                                Context.Owner(), true)) {
            return false;
        }
    }
    // The component is used again for each document of the chain, so everything that belongs to
    // one request is set anew. For ID 42 and drawer 3 the headers are "ID: 42" and "WT: 3";
    // TrayStep later reads the ID back from them.
    Component.ID = int(ID);
    Component.SaveAs.Filename = target;
    Component.PostParams.clear();
    Component.Server.RequestHeaders = {QStringLiteral("ID: %1").arg(ID),
                                       (drawer ? QStringLiteral("WT: %1") : QStringLiteral("PDFT: %1")).arg(Index)};
    return true;
}

// The drawer or tray a reply names; a number that names none ends the chain with a message.
TKWTray* TCheckOutCommands::ReplyTray(TKind Kind, const QString& Number)
{
    const bool drawer = Kind == TKind::Drawer;
    // A missing or unreadable number converts to 0, which lies outside the numbering from 1.
    if (TKWTray* tray = TraysOf(drawer).Tray(Number.toInt()))
        return tray;
    Warn(Title(),
         (drawer ? QStringLiteral("The server put the document into check-out drawer '%1', which does not exist here.")
                 : QStringLiteral("The server put the document into PDF tray '%1', which does not exist here."))
             .arg(Number),
         Context.Owner());
    return nullptr;
}

bool TCheckOutCommands::DrawerStep(TSVTP& Component, const QStringList& Headers)
{
    const QString number = ResponseHeaderValue(Headers, u"WT");
    TKWTray* drawer = ReplyTray(TKind::Drawer, number);
    if (!drawer)
        return false;
    TKWTrayDoc doc;
    doc.RecordID = ResponseHeaderValue(Headers, u"ID");
    const QString typeCell = ResponseHeaderValue(Headers, u"DT");
    doc.DT = DrawerDocType(typeCell);
    doc.Title = ResponseHeaderValue(Headers, u"Title");
    // The entry names the file as it was written into the drawer, with the record ID inside its
    // name; the reply's "Filename" is the document's own name, which no file of the drawer has.
    doc.Filename = QFileInfo(Component.SaveAs.Filename).fileName();
    doc.MDTUDF = ResponseHeaderValue(Headers, u"MDTUDF");
    drawer->Docs.append(doc);
    // Passing the reply's type cell on makes the row show the new check-out at once.
    UncheckRow(doc.RecordID.toLongLong(), typeCell);
    // The next document goes to the drawer this reply named, not to the one first asked for.
    return NextOrShow(Component, TKind::Drawer, number.toInt());
}

bool TCheckOutCommands::TrayStep(TSVTP& Component, const QStringList& Headers)
{
    const QString number = ResponseHeaderValue(Headers, u"TID");
    TKWTray* tray = ReplyTray(TKind::Tray, number);
    if (!tray)
        return false;
    TKWTrayDoc doc;
    doc.Filename = PlainFileName(ResponseHeaderValue(Headers, u"Filename"));
    doc.Bookmark = ResponseHeaderValue(Headers, u"DT");
    doc.ShownName = doc.Filename;
    tray->Docs.append(doc);
    // The ID is taken from the request that was sent, not from the reply. The empty type cell
    // leaves that column as it is, since sending to a tray checks nothing out.
    UncheckRow(ResponseHeaderValue(Component.Server.RequestHeaders, u"ID").trimmed().toLongLong(), {});
    return NextOrShow(Component, TKind::Tray, number.toInt());
}

// The arrived document's row is no longer chosen; a check-out also shows who has it now.
void TCheckOutCommands::UncheckRow(qint64 ID, const QString& TypeCell)
{
    TreeGridModel& grid = *Context.ResultsTree().grid();
    const QModelIndex row = grid.find(ID);
    // The results may have changed while the document was on its way; then there is no row to
    // update, but the drawer or tray entry stays.
    if (!row.isValid())
        return;
    if (grid.isChecked(row))
        grid.setChecked(row, false);
    if (!TypeCell.isEmpty())
        grid.setCell(row, ResultsColumn::DocumentType, TypeCell);
}

// The drawers' files hold what arrived, whatever the window shows.
void TCheckOutCommands::DrawersFilled()
{
    if (WorkTraysFrm)
        WorkTraysFrm->ShowDrawer(WorkTraysFrm->ActiveDrawer());
    SaveDrawers(0);
}

// The trays' files hold what arrived, whatever the window shows.
void TCheckOutCommands::TraysFilled()
{
    SaveTrays(0);
    if (PDFTraysFrm)
        PDFTraysFrm->ShowTray(PDFTraysFrm->ActiveTray());
}

bool TCheckOutCommands::NextOrShow(TSVTP& Component, TKind Kind, int Index)
{
    // Reached once per completed chain: three documents add three entries but cause one save and
    // one refresh.
    if (PendingTrayDocIDs.isEmpty()) {
        if (Kind == TKind::Drawer)
            DrawersFilled();
        else if (Kind == TKind::Tray)
            TraysFilled();
        return false;
    }
    // The row is looked up by ID only now, so sorting the results during the download does no
    // harm.
    const QModelIndex row = Context.ResultsTree().grid()->find(PendingTrayDocIDs.takeFirst().toLongLong());
    if (!row.isValid() || !PrepareTarget(Component, Kind, Index, row))
        return false;
    Component.GetFile();
    // Tells the caller that the component is already busy with the next document.
    return true;
}
