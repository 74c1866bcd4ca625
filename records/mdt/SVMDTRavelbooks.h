#pragma once

#include "MDTEditorTab.h"

#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QTabWidget;
class QWidget;
class TSVTP;
class TreeGridView;

// The "&Ravelbook" tab of the MDT editor: the Ravelbook categories and the Ravelbooks of the MDT.
// Categories are created, renamed and deleted here, Ravelbooks deleted here and edited in the
// application's Ravelbook window (TSVMDT_RavelbookFrm). Its requests run on the editor's request
// component; the editor hands their replies back through Reply and shows the failures itself.
class TSVMDTRavelbooks : public TMDTEditorTab {
    Q_OBJECT

public:
    // Sheet is the editor's empty tab sheet; EditorTP the editor's request component.
    // StatusFieldID gives the first ID of the editor's document status field, "0" for none.
    TSVMDTRavelbooks(QWidget* Sheet, TSVTP* EditorTP, std::function<QString()> StatusFieldID);
    ~TSVMDTRavelbooks() override;

    // The replies that belong to this tab: 293 and 316 to 318.
    static bool Handles(TKWMethod Method);
    void Reply(TKWMethod Method, const QString& ResponseText, const QStringList& ResponseHeaders);

    // A definition arrived: the categories (reply item 62) and the Ravelbooks (item 63). Makes
    // the Ravelbook window when the application has none and gives it the editor's connection.
    void Load(const QString& Categories, const QString& Ravelbooks);

    // Column indexes of RavelbookFTV.
    enum { kName = 1, kDescription = 2, kCategory = 3 };

    QTabWidget* RavelbookPC;
    TreeGridView* CatFTV;
    TreeGridView* RavelbookFTV;
    QMenu* CatPUM;
    QAction* PUMCreateCat;
    QAction* PUMModifyCat;
    QAction* PUMDeleteCat;
    QMenu* RavelbookPUM;
    QAction* PUMCreateRavelbook;
    QAction* PUMModifyRavelbook;
    QAction* PUMDeleteRavelbook;

    void PrepareCatPUM();
    void PrepareRavelbookPUM();
    void CreateCatClick();
    void ModifyCatClick();
    void DeleteCatClick();
    void CreateRavelbookClick();
    void ModifyRavelbookClick();
    void DeleteRavelbookClick();

private:
    void CreateControls(QWidget* Sheet);
    void CreatePopups();
    std::optional<QString> AskCategoryName(const QString& Default);
    // Shows the Ravelbook window for one Ravelbook ("0": a new one); true when it saved one.
    bool EditRavelbook(const QString& ID, const QString& Caption);

    void CategoryCreated(const QStringList& Items);
    void CategoryModified(const QStringList& Items, const QStringList& RVIDs);
    void CategoriesDeleted(const QStringList& Items, const QStringList& RVIDs);
    void SetCategoryOf(const QStringList& RVIDs, const QString& Category);

    std::function<QString()> statusFieldID_;
};
