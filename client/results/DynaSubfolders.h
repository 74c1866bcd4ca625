#pragma once

#include "SVTKWDecs.h"

#include <QList>
#include <QLoggingCategory>
#include <QModelIndex>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;
class TMainContext;
class TMainSearch;
class TSVUDFs;

Q_DECLARE_LOGGING_CATEGORY(lcDynaSubfolders)

// A field the results can be drilled into by: the name a menu shows and the code sent.
struct TDynaSubfolderField {
    QString Name;
    QString Code;
};

// The part of a text after its first byte 0x01 (a hand-off folder's display text), the whole text
// without one.
QString DisplayPartOfFolder(const QString& Text);

// Folders inside folders: from a folder of grouped results the user drills down by another field
// (175), the path of the chosen folders shows beside the tabs, and expanding a subfolder loads its
// records (176). A layout's levels drill down as folders are expanded; hand-off searches browse
// their folders with header lines of their own. Every request goes out on the search component.
class TDynaSubfolders {
public:
    TDynaSubfolders(TMainContext& Context, TMainSearch& Search);
    ~TDynaSubfolders();
    TDynaSubfolders(const TDynaSubfolders&) = delete;
    TDynaSubfolders& operator=(const TDynaSubfolders&) = delete;

    // The results popup's "View by Document Type" (`PUMDynaSubfolders`) and the submenus of "View
    // History" (`PUMDynaSubfoldersHistory`) and "View by..." (`PUMDynaSubfoldersBy`): from then on
    // the item carries the last chosen field's caption and each submenu is filled as it opens.
    void AttachPopupItems(QAction* ViewByItem, QMenu* HistoryMenu, QMenu* ViewByMenu);

    // "View by Document Type" as it stands: its caption and the code of its field.
    QString ViewByCaption = QStringLiteral("View by Document Type");
    QString ViewByCode = QStringLiteral("0");
    // The fields of "View by..." after its first item "Document Type".
    QList<TDynaSubfolderField> ViewByFields;

    // The field list component that asks the server for the fields; its window never shows.
    TSVUDFs* PUMUDFs = nullptr;

    // Drills the selected folder down by a field code (layout codes -33, -7, -9 translated).
    void RunDynaSubfolderQuery(const QString& Code);
    // A click on "View by Document Type", a "View by..." field or a history item.
    void PUMDynaSubfoldersClick(const QString& Caption, const QString& Code);
    // Builds the fields of "View by...": from the cache file of the session's server and database,
    // else from the server, which then writes the cache. A click on a built menu changes nothing.
    void PUMDynaSubfoldersByClick(bool FromClick);
    void PUMUDFsComplete(const QString& ResponseText);
    // The submenus' items: "Document Type" and the fields; the history, last slot first, then a
    // separator and "Clear".
    void FillViewByMenu(QMenu& Menu);
    void FillHistoryMenu(QMenu& Menu);
    void PUMDynaSubfoldersHistoryClearClick();
    // A slot of the history holds a field.
    bool HasHistory() const;

    // The login: the history's last field becomes "View by Document Type" and "View by..." is built.
    void RebuildViewByMenu();
    // The preferences deleted the cache: only "Document Type" stays.
    void ClearViewByMenu();

    // The expansion of a folder row with a placeholder that this unit loads; false when it is the
    // folder or container request's.
    bool ExpandFolder(const QModelIndex& Row);

private:
    // What a drill-down changes of the path; it holds only once its reply has been shown.
    struct TPendingPath {
        TKWMethod Method;
        QStringList Path;
        QString PathText;
        QString Grouping;
    };

    void ReplyShown(TKWMethod Method);
    void ExpandHandoffFolder(const QModelIndex& Row);
    void RequestSubfolderContents(const QModelIndex& Row);
    void AddToHistory(const QString& Name, const QString& Code);
    QStringList HandoffHeaders() const;
    QString RowText(const QModelIndex& Row) const;
    void SendOnSearchTP(TKWMethod Method, const QStringList& Headers, const QStringList& Params);
    void ShowViewByCaption();
    void RefillViewByMenu();

    TMainContext& Context;
    TMainSearch& Search;
    std::optional<TPendingPath> pending_;
    QPointer<QAction> viewByItem_;
    QPointer<QMenu> historyMenu_;
    QPointer<QMenu> viewByMenu_;
};

// The path panel stands 10 pixels right of the Browser tab's header and 3 pixels below the top of
// the page control, beside the tabs and not in the control's far corner; it follows the headers as
// the control resizes and the tabs' captions change.
void KeepBesideBrowserTab(QWidget* Panel, QTabWidget* MainPC, QWidget* BrowserPage);
