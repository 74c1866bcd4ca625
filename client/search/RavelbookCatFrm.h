#pragma once

#include <QDialog>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QEvent;
class QMenu;
class QLabel;
class QProgressBar;
class TSVTP;
class TreeGridView;

// The Ravelbooks as a tree of their categories, from which the user picks one to merge into: one
// window for the whole program, made at start. A caller asks EnumRavelbooksByCategory, shows the
// window modally and reads ChosenID afterwards (below 1: nothing was chosen).
class TRavelbookCatFrm : public QDialog {
    Q_OBJECT

public:
    explicit TRavelbookCatFrm(QWidget* Owner = nullptr);
    ~TRavelbookCatFrm() override;

    TreeGridView* FTV;
    QWidget* StatusPanel;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    // The main window connects it at login; its settings live under this window's name.
    TSVTP* TP;

    qint64 ChosenID = 0;

    // Forgets the last choice and asks for every Ravelbook, or for the copy jobs only.
    void EnumRavelbooksByCategory(bool CopyJobs);

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void TPComplete(const QString& ResponseText);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void FTVMouseUp();
    void FTVDblClick();
};

extern QPointer<TRavelbookCatFrm> RavelbookCatFrm;

// A category row's tag: its ID moved past every Ravelbook's, so the two kinds never share one.
inline constexpr qint64 kRavelbookCategoryTagBase = 1000000;
inline constexpr int kRavelbookCategoryImage = 2;

// What a Categories command does: asks the window for the Ravelbooks (or the copy jobs), shows it
// modally with its top-left corner at TopLeft, and gives the Ravelbook chosen; 0 when the window
// was closed without a choice. CallerTP lends the window the connection it works with.
qint64 ChooseRavelbookByCategory(TRavelbookCatFrm& Window, const TSVTP& CallerTP, bool CopyJobs, const QPoint& TopLeft);

// Makes the Ravelbook items again under "Categories" and the separator of each submenu: rows are
// comma text of [ID, name, copy-job flag]; a copy job goes to CopyJob, any other to Merge, and a
// click hands Click the Ravelbook's ID.
void RebuildRavelbookItems(QMenu& Merge, QMenu& CopyJob, const QStringList& Rows,
                           const std::function<void(qint64 RavelbookID)>& Click);
