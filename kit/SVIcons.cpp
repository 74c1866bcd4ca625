/*
 * Works out where an icon's picture is kept on disk and whether that copy is still current, and
 * wraps the icon window in a component with three events. PrepareForm creates the window at first
 * use and hands it the present UI and Session before each listing or showing, so changes made
 * between calls take effect then. EnumIcons needs that step before it can copy the caller's
 * connection and send the list request. When a request ends, the window's callbacks clear busy_
 * and then raise the component's own event.
 */
#include "SVIcons.h"

#include "SVFormats.h"
#include "SVIconsUI.h"
#include "SVTP.h"
#include "TreeGridView.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QStandardPaths>

#include <algorithm>

Q_LOGGING_CATEGORY(lcIcons, "stavlin.icons")

bool IsIconID(QStringView ID)
{
    // The characters are compared one by one because toInt alone would also take a sign or
    // surrounding blanks. The int range then sets the limit: 2147483647 passes, 2147483648 does
    // not. Leading zeros, as in 007, are accepted.
    if (ID.isEmpty() || !std::all_of(ID.begin(), ID.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return false;
    bool fits = false;
    return ID.toInt(&fits) >= 0 && fits;
}

QString IconCachePathComponent(const QString& Name)
{
    QString component = Name;
    for (QChar& c : component) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    }
    // The length is kept but is at least one: an empty name and "." both become "_", and ".."
    // becomes "__".
    if (component.isEmpty() || component == u"." || component == u"..")
        component = QString(std::max<qsizetype>(component.size(), 1), u'_');
    return component;
}

QString IconCacheFolder(const TSVIconsSession& Session)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("Icons/") + IconCachePathComponent(Session.Host) + u'/'
                  + IconCachePathComponent(Session.DB));
}

std::optional<QString> IconCacheFile(const TSVIconsSession& Session, const QString& ID)
{
    if (!IsIconID(ID))
        return std::nullopt;
    return IconCacheFolder(Session) + u'/' + ID + QStringLiteral(".ico");
}

bool IsCachedIconCurrent(const QString& FileName, const QString& ModifiedDT)
{
    const QFileInfo file(FileName);
    if (!file.isFile())
        return false;
    // A blank time leaves 0, which is 1899-12-30, so an existing file with any ordinary date
    // counts as current.
    TDateTime serverTime = 0;
    if (!ModifiedDT.trimmed().isEmpty()) {
        const std::optional<TDateTime> parsed = StrToDateTime(ModifiedDT);
        if (!parsed) {
            qCWarning(lcIcons) << "Icon modification time is no date:" << ModifiedDT;
            return false;
        }
        serverTime = *parsed;
    }
    // The comparison is strict: a file written at exactly the server's time counts as outdated.
    return EncodeDateTime(file.lastModified()) > serverTime;
}

TSVIcons::TSVIcons(QWidget* Owner) : QObject(Owner), owner_(Owner)
{
    UI.Settings.ImplicitOverrideUI = true;
    UI.Position.Parent = Owner;
    UI.Position.Style = TSVUIPositionStyle::UIPSMiddleCenter;
    UI.Position.StayOnTop = true;
    UI.Hourglass = false;
}

TSVIcons::~TSVIcons()
{
    Abort();
    // form_ is a QPointer, so when the owner has already destroyed the window this deletes null,
    // which does nothing.
    delete form_;
}

int TSVIcons::EnumIcons(TSVTP* CallerTP, bool EnabledOnly, bool Show, bool Modal)
{
    busy_ = true;
    PrepareForm();
    if (CallerTP)
        CopyConnection(*CallerTP);
    form_->RequestList(EnabledOnly);
    if (!Show)
        return 0;
    return this->Show(Modal);
}

int TSVIcons::Show(bool Modal)
{
    PrepareForm();
    if (Modal)
        return form_->exec();
    form_->show();
    return 0;
}

void TSVIcons::Abort()
{
    if (form_)
        form_->TP->Abort();
}

TreeGridModel* TSVIcons::Items() const
{
    return form_ ? form_->FTV->grid() : nullptr;
}

QList<QPixmap> TSVIcons::Icons() const
{
    return form_ ? form_->IL() : QList<QPixmap>();
}

void TSVIcons::PrepareForm()
{
    if (!form_) {
        form_ = new TSVIconsUIFrm(owner_);
        form_->RequestCompleted = [this](const QString& text, const QStringList& headers) {
            // busy_ is cleared before the event so that a handler asking Busy() finds the request
            // over.
            RequestEnded();
            if (OnComplete)
                OnComplete(text, headers);
        };
        form_->RequestCancelled = [this] {
            RequestEnded();
            if (OnCancelled)
                OnCancelled();
        };
        form_->RequestFailed = [this](const QString& text, int code) {
            RequestEnded();
            if (OnFailure)
                OnFailure(text, code);
        };
    }
    form_->setWindowTitle(UI.Caption.isEmpty() ? QStringLiteral("Icons") : UI.Caption);
    form_->Settings = UI.Settings;
    form_->Position = UI.Position;
    form_->Session = Session;

    TSVTP& tp = *form_->TP;
    tp.UI.Display = false;
    tp.UI.Hourglass = UI.Hourglass;
    tp.UI.Settings.Persistent = false;
    tp.UI.Position.Parent = UI.Position.Parent;
    TSVUIParent& status = tp.UI.Parent;
    status.OnCompleteMsg = UI.Parent.OnCompleteMsg;
    status.OnCompleteMsgHwnd = UI.Parent.OnCompleteMsgHwnd;
    // A progress bar supplied by the caller wins. Otherwise the window's own bar is used and
    // starts again at 0 of 100.
    status.PB = UI.Parent.PB ? UI.Parent.PB : QPointer<QProgressBar>(form_->StatusPB);
    if (!UI.Parent.PB) {
        form_->StatusPB->setRange(0, 100);
        form_->StatusPB->setValue(0);
    }
    form_->ActiveMsg = UI.Parent.ActiveMsg.isEmpty() ? QStringLiteral("Requesting Icons - Waiting On Reply...")
                                                     : UI.Parent.ActiveMsg;
    status.ActiveMsg = form_->ActiveMsg;
    status.IdleMsg = UI.Parent.IdleMsg.isEmpty() ? QStringLiteral("Idle") : UI.Parent.IdleMsg;
    status.StatusPanel = UI.Parent.StatusPanel;
    status.StatusLabel = UI.Parent.StatusLabel ? UI.Parent.StatusLabel : QPointer<QLabel>(form_->StatusLbl);
}

void TSVIcons::CopyConnection(const TSVTP& CallerTP)
{
    TSVTP& tp = *form_->TP;
    ::CopyConnection(CallerTP, tp);
    tp.Server.DocServer = CallerTP.Server.DocServer;
    tp.Server.DocPort = CallerTP.Server.DocPort;
}

void TSVIcons::RequestEnded()
{
    busy_ = false;
}
