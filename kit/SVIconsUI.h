#pragma once

#include "SVIcons.h"
#include "SVTKWDecs.h"

#include <QDialog>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class TSVCC;
class TSVTP;
class TreeGridView;

// The "Icons" window: one row per icon of the server with its picture, the commands to change
// them, and the picture loading that fetches stale pictures one request after the other.
class TSVIconsUIFrm : public QDialog {
    Q_OBJECT

public:
    // The grid's column IDs.
    enum Column { ColCheck = 0, ColEnabled = 1, ColIcon = 2, ColCustom = 3, ColModifiedDT = 4 };

    explicit TSVIconsUIFrm(QWidget* parent = nullptr);
    ~TSVIconsUIFrm() override;

    // Copied in by the component before each showing and each list request.
    TSVUISettings Settings;
    TSVUIPosition Position;
    TSVIconsSession Session;
    QString ActiveMsg;  // the list request's running text

    // How the window's requests end, for the component to pass on.
    std::function<void(const QString&, const QStringList&)> RequestCompleted;
    std::function<void()> RequestCancelled;
    std::function<void(const QString&, int)> RequestFailed;

    TreeGridView* FTV = nullptr;
    TSVTP* TP = nullptr;
    QLabel* StatusLbl = nullptr;
    QProgressBar* StatusPB = nullptr;
    QPushButton* CloseBtn = nullptr;
    QMenu* PUM = nullptr;
    TSVCC* CC = nullptr;

    QList<QPixmap> IL() const;

    void RequestList(bool EnabledOnly);

    // The commands; each refuses without the Configuration right.
    void CreateIconClick();
    void ModifyIconClick();
    void DeleteIconClick();
    void SetEnabled(qint64 ID, bool Enabled);
    void CustomizeColumnsClick();

    // Shows the items the user may use now, as the popup does before it opens.
    void RefreshMenu();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;
    void done(int result) override;

private:
    using ReplyHandler = void (TSVIconsUIFrm::*)(const QString& ResponseText, const QStringList& ResponseHeaders);

    void CreateControls();
    void CreateGrid();
    void CreateMenu();
    // The button cancels ("&Cancel") or confirms ("&OK").
    void SetCloseButton(bool Cancels);

    void Begin(TKWMethod Method, const QString& MethodText, TSVAction Action, bool TransferWindow);
    void Send(TKWMethod Method, const QString& MethodText, TSVAction Action, const QString& ActiveText);
    void Upload(TKWMethod Method, const QString& MethodText, TSVAction Action);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void TPCancelled();

    void ListReply(const QString& ResponseText, const QStringList& ResponseHeaders);
    void DownloadReply(const QString& ResponseText, const QStringList& ResponseHeaders);
    void CreateReply(const QString& ResponseText, const QStringList& ResponseHeaders);
    void ModifyReply(const QString& ResponseText, const QStringList& ResponseHeaders);
    void DeleteReply(const QString& ResponseText, const QStringList& ResponseHeaders);
    static ReplyHandler HandlerOf(TKWMethod Method);

    // Visits the rows from `first` in grid order, showing current pictures, and asks for the first
    // stale one; its reply continues the visit.
    void LoadPictures(int first);
    void Download(qint64 ID);
    // Adds the cached picture of the icon to the image list; -1 when it cannot be read.
    int AddPicture(qint64 ID);
    // Puts the uploaded file in the icon's cache file and shows it on the icon's row.
    void CacheUpload(qint64 ID);

    bool MayChange() const;
    QString ChooseIconFile();
    QList<qint64> TargetIDs() const;
    qint64 FocusedID() const;
    void OpenPopup(const QPoint& GlobalPosition);
    void RestorePlacement();
    void SavePlacement();

    QAction* CreateMI = nullptr;
    QAction* ModifyMI = nullptr;
    QAction* DeleteMI = nullptr;
    QList<QPixmap> menuPictures_;
    QString uploadFile_;
    qint64 downloading_ = -1;
    bool running_ = false;
    bool closeCancels_ = false;
};
