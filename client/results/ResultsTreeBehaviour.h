#pragma once

#include "TreeGrid.h"

#include <QObject>
#include <QString>
#include <QStringList>

class TMainContext;
class TResultFilters;
class TSearchQuery;
struct TSearchHandoff;

// What a cell of the results tree shows; the stored cell stays as the server sent it.
QString ResultsDisplayText(const TreeGridRow& Row, int Column, const TSearchHandoff& Handoff);
void ResultsCellStyle(const TreeGridRow& Row, int Column, TreeGridCellStyle& Style);
// The order of a header click on a column (data index) with its new direction (-1 ascending).
TreeGridOrder ResultsSortOrder(int Column, int Direction, const QStringList& UDFFormats);
// The behaviour of the results tree: its look, sorting, checking and the loading of a container's
// or a folder's contents when it is expanded.
class TResultsTreeBehaviour : public QObject {
public:
    TResultsTreeBehaviour(TMainContext& Context, TSearchQuery& Query, TResultFilters& Filters);

    // FTVExpanded.
    void Expanded(const QModelIndex& Row);
    // FTVDblClick: a row with children opens or closes, whichever cell was hit.
    void DblClick(const QModelIndex& Index);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

public:

    // The parameters and headers of a container's contents (72 or 74).
    QStringList ContainerParams(qint64 ContainerID) const;
    QStringList ContainerHeaders() const;

private:
    void RequestContainer(const QModelIndex& Row);
    void RequestFolder(const QModelIndex& Row);

    TMainContext& Context;
    TSearchQuery& Query;
    TResultFilters& Filters;
};
