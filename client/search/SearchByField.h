#pragma once

#include "SVTKWDecs.h"
#include "SearchTab.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class QWidget;
class TMainContext;
class TSVBool;
class TSVDTP2;
class TSVFieldControl;
class TSVInt;
class TSVLUS;
class TSVTxt;
class TSVUDFs;
class TSVTP;

// The "By Field" search tab: the user collects criteria one field at a time (a stock field from
// FieldCB or a user-defined field from FieldBtn), each shown as a line of ByFieldMemo, and
// searches with all of them.
class TSearchByField : public TSearchTab {
public:
    static constexpr int kStockFields = 21;
    static constexpr int kMDTItem = 13;

    TSearchByField(TMainContext& Context, TSearchQuery& Query, QWidget* ByFieldTS);

    QComboBox* FieldCB = nullptr;
    QToolButton* FieldBtn = nullptr;
    QScrollArea* SB2 = nullptr;
    TSVLUS* DTLUS = nullptr;
    QPlainTextEdit* ByFieldMemo = nullptr;

    // 0 or minus the stock item, or the ID of a user-defined field.
    int FieldTag = 0;
    QString ByFieldUDFName;
    // The current editor: exactly one exists.
    TSVTxt* ByFieldTxt = nullptr;
    TSVInt* ByFieldInt = nullptr;
    TSVDTP2* ByFieldDTP = nullptr;
    TSVBool* ByFieldBool = nullptr;
    TSVLUS* ByFieldLUS = nullptr;
    // The committed value of each stock field that travels in a slot, by stock item.
    QHash<int, QString> ByFieldStockCriteria;
    // One entry a memo line: the field block of a criterion that travels as one, else empty.
    QStringList ByFieldCriteria;
    // The session's name of the master document type (item 13's caption).
    QString MDTName = QStringLiteral("Master Document Type");

    // The session's name of the master document type: item 13's caption and its editor's.
    void SetMDTName(const QString& Name);
    // UseSearchForm off: a new master-document-type editor opens the records with their saved
    // searches rather than their search form.
    void FieldCBClick(int Item, bool UseSearchForm = true);
    void FieldBtnClick();
    void SearchBtn2Click();
    void ClearSearchBtn2Click();
    void ByFieldMemoMouseMove();
    QStringList MemoLines() const;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    enum class TCommit { Stop, Empty, Value };
    TCommit CommitCurrent();
    TCommit CommitUDF();
    // The block of the current user-defined field, "" without a value; nothing when its check
    // failed (the editor told the user).
    std::optional<QString> UDFBlock(bool ForSearch);
    TCommit CommitStock(int Item);
    void StartLine(bool AddLine);
    void FreeEditor();
    void CreateStockEditor(int Item, bool UseSearchForm);
    void CreateUDFEditor(int Format);
    TSVTxt* NewTextEditor();
    TSVDTP2* NewDateEditor();
    TSVLUS* NewLookupEditor(TKWSVLUSStyle Style, TSVTP& Requests);
    void ShowEditor(TSVFieldControl* Editor, int ID, bool Focus);
    void UpdateMemoLine();
    void SetLastLine(const QString& Line);
    QString FieldCaption() const;
    bool ReadCurrentForSearch(QStringList& Slots);
    // The committed criteria and the current editor's into the slots of a new query; false when
    // the editor refused its value.
    bool FillQuery(QStringList& Slots);

    TSVUDFs* UDFs2 = nullptr;
};
