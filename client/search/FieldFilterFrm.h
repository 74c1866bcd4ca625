#pragma once

#include "FieldFilterFile.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class TSVPeople2;
class TSVTP;
class TSVUDFs;
class TreeGridView;
struct TKWTBSS;

// "Saved Search Settings": the field filter, options, dynamic dates and report recipients of one
// saved search, kept in its field-filter file and its master-document-type lookup file. Made for
// one use; frees itself when closed. OK waits until the file has been loaded, so a failed field
// request can never overwrite the settings with a file that lost its fields.
class TFieldFilterFrm : public QDialog {
public:
    // Search is (a copy of) the saved search's record (its query and dynamic-date lists), Folder the
    // saved-search folder; MainTP gives the connection; MDTQueryIDs is the main window's lookup
    // list, written when the lookup file is made.
    TFieldFilterFrm(const TKWTBSS& Search, const QString& Folder, const TSVTP& MainTP, const QStringList& MDTQueryIDs,
                    bool MyDocsOnly, bool MissingDocsOnly, QWidget* Owner = nullptr);

    int SavedSearchIndex = -1;
    QString SavedSearchName;
    // The record as the window leaves it (dynamic dates, lookup list), when it closes; the
    // window works on its own copy, since the toolbar may be rebuilt while it is open.
    std::function<void(const TKWTBSS& Search)> Closed;
    // The current result layout's ID, for "&Save Layout".
    std::function<QString()> CurrentLayoutID;

    QTabWidget* PC;
    TreeGridView* EFFTV;
    TreeGridView* ERRFTV;
    QCheckBox* SaveLayoutChk;
    QCheckBox* ListOnlyChk;
    QCheckBox* EmailReportChk;
    QCheckBox* MissingDocsChk;
    QCheckBox* MyDocsChk;
    QCheckBox* SelectDyanfolderContentsChk;
    QCheckBox* ModifySelectedRecordsChk;
    QCheckBox* RerunMDTQueryChk;
    QScrollArea* DynDatesSB;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QLabel* StatusLbl;
    QProgressBar* StatusPB;
    TSVTP* TP;
    TSVUDFs* UDFs;
    TSVPeople2* People;

    // Starts the field request; the file is loaded when it arrives.
    void FormShow();
    void OKBtnClick();
    // The loading step, given the fields the server knows (ID and name).
    void LoadFile(const QList<QPair<qint64, QString>>& Fields);
    void AddUserDefinedFieldClick();
    void RemoveUserDefinedFieldClick();
    void AddRecipientClick();
    void RemoveRecipientClick();

    // One dynamic-date group: the date's position and its controls.
    struct TDynDate {
        QString Position;
        QRadioButton* Static;
        QRadioButton* Before;
        QRadioButton* After;
        QComboBox* BeforeComparison;
        QComboBox* AfterComparison;
        QLineEdit* BeforeDays;
        QLineEdit* AfterDays;
    };
    QList<TDynDate> DynDates;

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    void BuildDynamicDates(bool FromFile);
    void ApplyDynDateEnabling(int Index);
    bool SaveDynamicDates();
    void SaveLookupFile();

    std::unique_ptr<TKWTBSS> SearchCopy;
    TKWTBSS& Search;
    QString Folder;
    QStringList MDTQueryIDs;
    bool lookupOffered_ = false;
};
