#pragma once

#include "SVTKWDecs.h"

#include <QList>
#include <QLoggingCategory>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <optional>

class TSVIconsUIFrm;
class TSVTP;
class TreeGridModel;

Q_DECLARE_LOGGING_CATEGORY(lcIcons)

// What the icon window needs from the session: the server and database the icon cache is kept
// for, and whether the user holds the Configuration right that lets them create, replace, enable
// and delete icons. The session record fills it in once it logs in; until then nothing may be
// changed.
struct TSVIconsSession {
    QString Host;
    QString DB;
    bool Configuration = false;
};

// The icon cache: <cache folder>/Icons/<host>/<database>/<ID>.ico. The host, the database and the
// icon ID all come from outside (a login file, the server), so each is held to one plain path
// component and the ID to decimal digits; an odd name can never reach outside the cache.

// An icon ID is decimal digits that fit a request ID.
bool IsIconID(QStringView ID);
// The name as a single path component: separators and control characters become '_', and "",
// "." and ".." have their dots replaced.
QString IconCachePathComponent(const QString& Name);
QString IconCacheFolder(const TSVIconsSession& Session);
// Nothing for an ID that is not an icon ID.
std::optional<QString> IconCacheFile(const TSVIconsSession& Session, const QString& ID);
// A cached file is current when it was written (local time) after the server's modification
// time; an empty time is the earliest time. A missing file, or a time that is no date, is never
// current.
bool IsCachedIconCurrent(const QString& FileName, const QString& ModifiedDT);

// The icons of the server: lists them in the "Icons" window, keeps their pictures in the window's
// image list and on disk, and lets a user with the Configuration right create, replace, enable and
// delete them. Every request of the window ends in exactly one of the three events.
class TSVIcons : public QObject {
    Q_OBJECT

public:
    // The window is placed over the owner form.
    explicit TSVIcons(QWidget* Owner);
    ~TSVIcons() override;

    TSVSimpleUI UI;
    TSVIconsSession Session;
    TOnCompleteNoIDEvent OnComplete;
    TOnCancelledNoIDEvent OnCancelled;
    TOnFailureNoIDEvent OnFailure;

    // Lists the icons with the caller's server, proxy and login. With Show the window shows
    // (modally: its result is returned); without it the list and the pictures load in the
    // background. 0 unless shown modally.
    int EnumIcons(TSVTP* CallerTP, bool EnabledOnly, bool Show, bool Modal);
    int Show(bool Modal);
    void Abort();

    // The window's grid and image list; nullptr and empty before the window was first prepared.
    TreeGridModel* Items() const;
    QList<QPixmap> Icons() const;
    bool Busy() const { return busy_; }

    TSVIconsUIFrm* Form() const { return form_; }

private:
    void PrepareForm();
    void CopyConnection(const TSVTP& CallerTP);
    void RequestEnded();

    QPointer<QWidget> owner_;
    // Owned by the component, but as a child window of the owner it may go first when the owner does.
    QPointer<TSVIconsUIFrm> form_;
    bool busy_ = false;
};
