#pragma once

#include "PrintCommands.h"
#include "RavelbookDownload.h"
#include "SVTKWDecs.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class TRWFsFrm;
class TSVGuest;
class TSVTP;
class TreeGridView;

// The items of the records window's menu that run these commands.
struct TMDTRecsCommandItems {
    QAction* SourceDocuments = nullptr;
    QAction* PrintBarcodes = nullptr;
    QAction* ExecuteRecordWorkflow = nullptr;
    QAction* AssignNewGuest = nullptr;
    QAction* AssignExistingGuest = nullptr;
    QMenu* MergeToRavelbook = nullptr;  // "Categories" and a separator, then the Ravelbooks
    QMenu* CopyJob = nullptr;           // the same for the copy jobs
};

// What the commands need of the records window.
struct TMDTRecsCommandsHost {
    QWidget* Window = nullptr;  // owns the boxes and pickers; its name keys their settings
    TSVTP* TP = nullptr;        // every request goes out on it, every reply comes back through it
    TreeGridView* FTV = nullptr;
    std::function<QString()> MDTName;
    std::function<QString()> FocusedID;  // "" without a focused row
    std::function<QStringList()> CheckedIDs;
    std::function<QModelIndex(const QString& ID)> RowOfID;
    std::function<void()> CloseWindow;
    // Sends a request on TP without the transfer window, its header lines and parameters replaced.
    std::function<void(const QString& ActiveMsg, TKWMethod Method, const QString& MethodText,
                       const QStringList& Headers, const QStringList& Params)>
        SendCommand;
};

// The commands of the master-document-type records window on the chosen records (the checked
// ones, or else the focused one): their source documents in the main window, barcode cover
// sheets, record workflows, guests, and merging their documents into a Ravelbook, whose files are
// then downloaded one by one.
class TSVMDTRecsCommands : public QObject {
    Q_OBJECT

public:
    TSVMDTRecsCommands(const TMDTRecsCommandItems& Items, TMDTRecsCommandsHost Host);
    ~TSVMDTRecsCommands() override;

    // Shows and captions the items for the rows chosen now; the window's popup runs it first.
    void PUMPopup();
    // Replaces the Ravelbook items: rows are comma text of [ID, name, copy-job flag].
    void RebuildRavelbookMenus(const QStringList& Rows);

    // The window's request component finished: true when the reply was one of these commands'.
    bool TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders);
    // A download failed (true, told here), or another request did (false, the window's to tell).
    bool TPFailure(const QString& StatusText, int StatusCode, int ID);
    // A cancelled download ends the downloads.
    void TPCancelled();

    void PUMSourceDocsClick();
    void PUMPrintBarcodesClick();
    void PUMExecuteRecordWorkflowClick();
    void PUMAssignGuestClick();
    void PUMAssignNewGuestClick();
    void PUMMergeToRavelbookSubmenuClick2(qint64 RavelbookID);
    void PUMRavelbookCatClick(bool CopyJobs);

    // The records the commands act on: every checked row, or else the focused one.
    QStringList CommandSelection() const;

    TChoosePrinter ChoosePrinter;
    // The open workflow chooser, while it shows.
    QPointer<TRWFsFrm> RWFs;
    TSVGuest* Guest() const { return guest_; }

private:
    void ExecuteWorkflowReply();
    void GuestAssociatedReply(const QString& ResponseText);
    void MarkGuest(const QString& ID);
    void MergeReply(const QString& ResponseText, const QStringList& ResponseHeaders);
    void DownloadReply(const QStringList& ResponseHeaders);
    void DocTPFailure(const QString& StatusText, int StatusCode, int ID);
    void NewGuestComplete(int Action);

    TMDTRecsCommandItems items_;
    TMDTRecsCommandsHost host_;
    TSVGuest* guest_ = nullptr;
    TRavelbookDownload download_;
};
