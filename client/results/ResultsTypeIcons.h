#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSet>

#include <functional>

class TMainContext;
class TSVIcons;
struct TreeGridRow;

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
    QList<QPixmap> Pictures() const;
    // A new session starts asking afresh.
    void Forget();
    // Lists the enabled types' icons again, in the background, unless a list is on its way.
    void Synchronize();

private:
    void Ask();
    void Enumerate(bool EnabledOnly, const QString& IdleMsg);

    TMainContext& Context;
    bool AskedOnce = false;
    bool AskPending = false;
    QSet<qint64> AskedTypes;
};
