#pragma once

#include "SVFamilyForm.h"

#include <QPointer>
#include <QString>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QAction;
class QMenu;
class QPushButton;
class QTabWidget;
class TSVDTs;
class TSVLUS;
class TSVUDFLUS;
class TreeGridView;

// The window that creates and modifies one Ravelbook of the master document type: the binder of
// an MDT record's documents of the listed document types, less the excluded statuses. There is one
// per application (RavelbookFrm); the MDT editor makes it with its first definition, keeps its
// category lists in step and hands each Ravelbook in through the fields below.
class TSVMDT_RavelbookFrm : public TSVFamilyForm {
    Q_OBJECT

public:
    explicit TSVMDT_RavelbookFrm(QWidget* Owner);
    ~TSVMDT_RavelbookFrm() override;

    // In: the Ravelbook to load ("0" for a new one) and the ID of the MDT's document status
    // field ("0" for none: the status tab is hidden).
    QString EditedID = QStringLiteral("0");
    QString StatusFieldID = QStringLiteral("0");
    // Out: the last save's reply; ResultID "0" or empty when nothing was saved.
    QString ResultID = QStringLiteral("0");
    QString ResultName;
    QString ResultDescription;
    QString ResultCategory;
    // The MDT's categories, parallel lists, the first one included.
    QStringList CatIDs;
    QStringList CatNames;

    QLineEdit* NameTxt;
    QLineEdit* DescriptionTxt;
    QComboBox* CatCB;
    TSVLUS* FilenameUDFLUS;
    TSVLUS* GroupByUDFLUS;
    TSVLUS* RestrictToUDFLUS;
    QLabel* RestrictToUDFLbl;
    QLineEdit* RestrictToUDFTxt;
    QCheckBox* IncRevsChk;
    QCheckBox* CopyJobEnabledChk;
    QComboBox* CopyJobPathCB;
    QCheckBox* CopyJobZipResultsChk;
    QCheckBox* AutoInsertEnabledChk;
    TSVLUS* AutoInsertDTLUS;
    QTabWidget* PC;
    QWidget* DTsTS;
    QWidget* DSTS;
    TreeGridView* RavelbookFTV;
    TreeGridView* DSFTV;
    QMenu* DTsPUM;
    QAction* PUMAddDT;
    QAction* PUMRemoveDT;
    QMenu* DSPUM;
    QAction* PUMAddDS;
    QAction* PUMRemoveDS;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    TSVDTs* DTs;
    TSVUDFLUS* DSLUS;

    // Column of the two lists that holds the document type's or the status's ID: a type or a
    // status may be listed twice, so the row's tag cannot be its ID.
    static constexpr int kIDColumn = 2;

    // The 17 lines that 291 and 292 send, as the controls stand.
    QStringList RavelbookParams() const;

    void AddDTsClick();
    void AddStatusesClick();
    void RemoveDTsClick();
    void RemoveStatusesClick();
    void PrepareDTsPUM();
    void PrepareDSPUM();
    void OKBtnClick();
    // Cancel, Escape and the window's close button: nothing saved comes back.
    void reject() override;

protected:
    // Every show starts from nothing: the window serves one Ravelbook after the other.
    void FormShow() override;

private:
    void CreateControls();
    void CreateLists();
    void LayOut();
    void ApplyRestrictVisibility();
    void ApplyCopyJob();
    void ApplyAutoInsert();
    void Warn(const QString& Text, QWidget* Focus);
    void Loaded(const QString& ResponseText);
    void Saved(const QString& ResponseText);
    void TPComplete(const QString& ResponseText);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    QString RegistryPath(const QObject& Component) const;
    void AppendRow(TreeGridView* List, const QString& ID, const QString& Text);

    bool restrictShown_ = false;
};

// The application's Ravelbook window, made on first use with Owner as its owner; the MDT editor's
// connection is copied into it each time the editor loads a definition.
TSVMDT_RavelbookFrm& EnsureRavelbookFrm(QWidget* Owner);
TSVMDT_RavelbookFrm* RavelbookFrm();
