#pragma once

#include <QIcon>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QString>

#include <functional>

class QLabel;
class QProgressBar;
class TMainContext;
class TResultsTypeIcons;
class TSVIcons;
class TSVTP;
struct TreeGridRow;

// How a window other than the results asks for missing icons: over the connection of its session
// component, reported in its own status outputs, which say IdleMsg when the list is in.
struct TTypeIconsRequest {
    TSVTP* Session = nullptr;
    QLabel* StatusLabel = nullptr;
    QProgressBar* StatusBar = nullptr;
    QString IdleMsg;
    bool EnabledOnly = true;
};

// The images of a list with a type column: the check mark, the shell icons from index 1, then the
// type pictures (none without Icons). TypeIconsAt gets where the type pictures begin.
QList<QPixmap> TypeColumnImages(const QList<QIcon>& ShellIcons, const TResultsTypeIcons* Icons, int& TypeIconsAt);

// The document types' icons in the results tree's type column, loaded in the background from the
// server's icons (`DTIcons`). A type whose icon is missing asks the server again once in a session,
// not at every paint: every arrival repaints, and an icon the server does not have would otherwise
// ask without end.
class TResultsTypeIcons : public QObject {
public:
    TResultsTypeIcons(TMainContext& Context, QWidget* Owner);

    TSVIcons* DTIcons;

    // Called whenever pictures arrived.
    std::function<void()> IconsArrived;

    // The picture of the row's document type, as a place in Pictures(); -1 for none. Asks the
    // server when it should.
    int PictureOf(const TreeGridRow& Row);
    // The same for a type's ID in another window's list, which asks as Request says.
    int PictureOfType(const QString& TypeID, const TTypeIconsRequest& Request);
    QList<QPixmap> Pictures() const;
    // A new session starts asking afresh.
    void Forget();
    // Lists the enabled types' icons again, in the background, unless a list is on its way.
    void Synchronize();

private:
    // Whether the type's icon should be asked for now: the first time a session misses any, and
    // once for each type above 0 the list lacks.
    bool ShouldAsk(const QString& TypeID, int& Picture);
    void Ask(std::function<TTypeIconsRequest()> Request);
    TTypeIconsRequest ResultsRequest(bool EnabledOnly, const QString& IdleMsg) const;
    void Enumerate(const TTypeIconsRequest& Request);

    TMainContext& Context;
    bool AskedOnce = false;
    bool AskPending = false;
    QSet<qint64> AskedTypes;
};
