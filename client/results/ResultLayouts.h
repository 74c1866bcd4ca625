#pragma once

#include "SessionReply.h"
#include "SVTKWDecs.h"

#include <QList>
#include <QLoggingCategory>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QActionGroup;
class QMenu;
class TMainContext;
class TMainSearch;
class TreeGridView;
struct TMainReply;
enum class TMainReplyEnd;

Q_DECLARE_LOGGING_CATEGORY(lcLayouts)

// The columns of the results tree as a layout keeps them: one entry a column in data-index order,
// its place among the shown columns, or -1 when it is hidden.
QString LayoutColumnList(const TreeGridView& View);
// Applies such a list: the shown columns first, in the order of their places. A shorter list leaves
// the columns it does not name shown or hidden as they were. False, and nothing changed, when the
// list names more columns than the tree has.
bool ApplyLayoutColumnList(TreeGridView& View, const QString& Columns);

// One layout of the user's, as the popup's item and the toolbar's button show it.
struct TResultLayout {
    int ID = 0;
    QString Name;  // without " (Default)"
    bool Default = false;
    int Permission = 0;  // non-zero: a user who is not an administrator may change it
    bool BypassSODFGrouping = false;
    QStringList Levels;  // dynasubfolder levels, field codes
    QPointer<QAction> Item;
    QPointer<QAction> Button;

    QString Caption() const;
};

// The result layouts: server-kept arrangements of the results tree's columns with their
// dynasubfolder levels. The popup `ResultsPUM` chooses, creates, renames, deletes and sets the
// default one; `FTVTB` has a button a layout. The current layout's ID travels with the requests of
// the main, Glimhook and search components, and its columns are asked for after the next result
// or folder reply.
class TResultLayouts {
public:
    TResultLayouts(TMainContext& Context, TMainSearch& Search);
    ~TResultLayouts();
    TResultLayouts(const TResultLayouts&) = delete;
    TResultLayouts& operator=(const TResultLayouts&) = delete;

    // The popup, a child of the context's owner; opened over the results tab.
    QMenu* ResultsPUM = nullptr;
    QAction* ResultsPUMSaveLayout = nullptr;
    QAction* ResultsPUMModifyLayout = nullptr;
    QAction* ResultsPUMDefineDynafoldering = nullptr;
    QAction* ResultsPUMSetasDefault = nullptr;
    QAction* ResultsPUMDeleteLayout = nullptr;
    QAction* ResultsPUMNone = nullptr;

    // The popup's tag: the current layout, 0 for none.
    int CurrentLayoutID = 0;
    bool LayoutReloadPending = false;
    QString PendingLayoutName;
    const QList<TResultLayout>& Layouts() const { return layouts_; }

    // The layout dynasubfolders form, shown modally with the layout's ID and the caption; gives its
    // modal result. Set by the window that has the form.
    std::function<int(const QString& LayoutID, const QString& Caption)> ShowLayoutDFs;
    // Loads again the address list chosen at login; set by the browser tab.
    std::function<void()> ReloadLoginAddressList;

    // The login's layouts, replacing every earlier one; the remembered or default layout loads.
    void RebuildLayoutMenus(const TKWLayoutMenus& Menus);

    void LoadLayout(int ID);
    void FindLayoutMenuItem(int ID);
    void ResultsPUMPopup();
    void ResultsPUMSaveLayoutClick();
    void ResultsPUMModifyLayoutClick();
    void ResultsPUMDefineDynafolderingClick();
    void ResultsPUMSetasDefaultClick();
    void ResultsPUMDeleteLayoutClick();
    void ResultsPUMNoneClick();

    // Run after every result and folder reply: a pending reload asks for the layout's columns,
    // then a pending name is saved as a new layout.
    void LayoutFollowUp();
    void SaveLayout();
    // Asks for the current layout's columns when a reload is pending; the check-in form calls it
    // after it wrote a record's cells into the tree.
    void ReloadLayout();
    // The layout of source-documents searches: that layout, or none ("[None]" only when one is
    // current); a layout the user no longer has counts as none.
    void UseSourceDocsLayout(int ID);
    // What the layout dynasubfolders form saved for the current layout: its levels (empty for the
    // single byte 0x01) and the bypass flag.
    void ApplyDynafoldering(const QString& Levels, const QString& Bypass);

private:
    TMainReplyEnd SaveLayoutReply(const TMainReply& Reply);
    TMainReplyEnd DeleteLayoutReply(const TMainReply& Reply);
    TMainReplyEnd SetDefaultLayoutReply(const TMainReply& Reply);
    TMainReplyEnd GetLayoutReply(const TMainReply& Reply);
    TMainReplyEnd ModifyLayoutReply(const TMainReply& Reply);

    void BuildPopup();
    TResultLayout* Find(int ID);
    TResultLayout& AddLayout(const TResultLayout& Layout);
    void RemoveLayout(int ID);
    void MakeCurrent(int ID);
    void ShowCaptionOf(const QString& Name);
    void RememberLayout(const QString& ID);
    void SendOnTP(TKWMethod Method, const QString& MethodText, const QString& ActiveMsg, const QStringList& Params);
    void SendGetLayout();
    std::optional<QString> AskLayoutName(const QString& Default);

    TMainContext& Context;
    TMainSearch& Search;
    QActionGroup* group_ = nullptr;
    QList<TResultLayout> layouts_;
};
