#pragma once

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QToolButton;
class TSVTP;
class TSVUDFs;
class TreeGridView;

// "Layout Dynasubfolders": the ordered fields by which each level of a result layout's
// dynafolders is grouped, and whether they replace the search options' grouping. Read with
// MethodGetLayoutDynasubfolders, stored with MethodModifyLayoutDynasubfolders; what was stored is
// handed back to the caller.
class TLayoutDFsFrm : public QDialog {
public:
    explicit TLayoutDFsFrm(QWidget* Owner = nullptr);

    // Shows the window modally for one layout: the main request component's connection, the
    // layout's menu ID and the caption ("'<name>' Layout Dynasubfolders"), and what to do with the stored levels (level IDs in order and
    // the bypass flag). mrCancel when nothing was stored, mrOk after a store, mrIgnore when closed
    // after one.
    int ShowForLayout(const TSVTP& MainTP, const QString& LayoutID, const QString& Caption,
                      std::function<void(const QStringList& Levels, bool Bypass)> Stored);

    QString LayoutID;
    TreeGridView* DFsFTV;
    QCheckBox* BypassSODFGroupingChk;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QToolButton* SpinUp;
    QToolButton* SpinDown;
    QMenu* DFsPUM;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    TSVTP* TP;
    TSVUDFs* UDFs;

    void FormShow();
    void OKBtnClick();
    void CancelBtnClick();
    void AddFieldsClick(bool MDTFields);
    void AddBuiltInRow(int ID);
    void RemoveFieldClick();
    // The IDs of all rows, in order.
    QStringList LevelIDs() const;

protected:
    void keyPressEvent(QKeyEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

private:
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void ApplyBypassRule();
    void DFsPUMPopup(const QPoint& Position);
    QString RemoveCaption() const;

    std::function<void(const QStringList&, bool)> Stored_;
    bool saved_ = false;
};
extern QPointer<TLayoutDFsFrm> LayoutDFsFrm;
