#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>

class QAction;
class QMenu;
class TDocumentRetrieval;
class TMainContext;
class TSVTP;

// Check-out into a drawer and sending to a PDF tray. Each command fetches its documents one after
// another on one request component of its own (a chain: each arrived document is added to the
// drawer or tray, its row unchecked, and the next one fetched); the drawer or tray is shown again
// at the end.
class TCheckOutCommands {
public:
    TCheckOutCommands(TMainContext& Context, TDocumentRetrieval& Retrieval);

    // Record IDs the running chain has still to fetch, in row order.
    QStringList PendingTrayDocIDs;
    // The drawer of the double-click's default retrieval: a check-out without a menu item.
    int RetrievalDrawerIndex = 0;

    // Fill the submenus, whatever they held, with one item per drawer (tray) not marked deleted;
    // without any, one disabled item with the default caption. The results popup calls them each
    // time the submenu is about to show.
    void PUMCheckOutClick(QMenu& Menu);
    void PUMPDFTraysClick(QMenu& Menu);

    // Check-out into drawer Index; 0 is the default retrieval's drawer.
    void PUMCheckOutWTClick(int Index);
    // The double-click's default retrieval when the preference names a drawer: PreferenceText is
    // "Check-Out to Check-Out Drawer '<name>'"; the first drawer of that name becomes
    // RetrievalDrawerIndex and the check-out runs. False when no drawer has the name.
    bool CheckOutToPreferredDrawer(const QString& PreferenceText);
    void PUMPDFTrayClick(int Index);

    // The toolbar buttons "Check-Out Drawers" and "PDF Trays".
    void WorkTraysTBtnClick();
    void PDFTraysTBtnClick();

private:
    enum class TKind { Drawer, Tray };

    void StartChain(TKind Kind, int Index);
    QStringList ChosenIDs(TKind Kind, QModelIndex& First) const;
    bool PrepareTarget(TSVTP& Component, TKind Kind, int Index, const QModelIndex& Row);
    struct TKWTray* ReplyTray(TKind Kind, const QString& Number);
    bool DrawerStep(TSVTP& Component, const QStringList& Headers);
    bool TrayStep(TSVTP& Component, const QStringList& Headers);
    bool NextOrShow(TSVTP& Component, TKind Kind, int Index);
    void DrawersFilled();
    void TraysFilled();
    void UncheckRow(qint64 ID, const QString& TypeCell);
    void Fill(QMenu& Menu, TKind Kind);

    TMainContext& Context;
    TDocumentRetrieval& Retrieval;
};

// A document checked out into Folder (ending in "/"): "<name>.<ID><ext>"; "" when the file name
// is not a plain one.
QString CheckOutTarget(const QString& Folder, qint64 ID, const QString& FileName);
// The backup of an existing check-out file: "<name>.<ID>.<Stamp><ext>".
QString CheckOutBackupName(const QString& Folder, qint64 ID, const QString& FileName, const QString& Stamp);
// Now, as the session formats date and time, with "/" made "-" and ":" left out.
QString CheckOutStamp();
