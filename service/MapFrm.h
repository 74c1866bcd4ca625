#pragma once

#include "FieldListPage.h"
#include "ImportMaps.h"
#include "MapWizard.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class TSVLUS;

namespace service {

class TMainFrm;

// The wizard's working copy: the task, the map being modified and the values it edits. Nothing
// reaches the window's maps before Finish.
struct TMapWizardState {
    enum class Task { None, Create, Modify };
    Task Chosen = Task::None;
    int MapNumber = 0;  // of the map being modified; 0 when creating
    Hopperly_Map Map;
};

// The map wizard: creates, modifies and deletes the batch maps, page by page, and saves the whole
// table on Finish. Shown modally from the Batch tab's "Maps" button.
class TMapFrm : public TMapWizard {
    Q_OBJECT

public:
    explicit TMapFrm(TMainFrm& Main, QWidget* Parent = nullptr);

    const TMapWizardState& State() const { return state_; }

    QWidget* TS1 = nullptr;
    QWidget* TS2 = nullptr;
    TFieldListPage* TS3 = nullptr;
    QWidget* TS4 = nullptr;
    TFieldListPage* TS5 = nullptr;
    QWidget* TS6 = nullptr;
    QRadioButton* TS1RB1 = nullptr;
    QRadioButton* TS1RB2 = nullptr;
    QRadioButton* TS1RB3 = nullptr;
    QComboBox* TS1CB1 = nullptr;
    QComboBox* TS1CB2 = nullptr;

    // Indexed by import type - 1; the CampusVue button stands for types 8 and 9.
    QList<QRadioButton*> TS2RBs;
    QCheckBox* TS2Chk1 = nullptr;
    QCheckBox* TS2Chk2 = nullptr;
    QCheckBox* TS2Chk3 = nullptr;
    QCheckBox* TS2Chk4 = nullptr;
    QCheckBox* TS2Chk5 = nullptr;
    QCheckBox* TS2Chk6 = nullptr;

    TSVLUS* TS4LUS1 = nullptr;
    TSVLUS* TS4LUS2 = nullptr;
    TSVLUS* TS4LUS3 = nullptr;

    QLineEdit* TS6LUS1 = nullptr;
    QLabel* RWFLbl = nullptr;
    QComboBox* RWFCB = nullptr;

    void RWFCBDropDown();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QWidget* BuildTaskPage();
    QWidget* BuildImportTypePage();
    TFieldListPage* BuildFieldPage(const QString& Prefix, bool RecordPage);
    QWidget* BuildLookupPage();
    QWidget* BuildNamePage();

    void ShowPage(QWidget* Page);
    void SetNextCaption(const QString& Caption);
    void NextBtnClick() override;
    void BackBtnClick() override;

    void TaskRadioClick();
    void ShowTaskPage();
    void TaskNext();

    void ShowImportTypePage();
    int CheckedImportType() const;
    void ImportTypeRadioClick();
    void ImportTypeNext();

    void ShowRecordFieldPage();
    void RecordFieldNext();
    bool IdentifiersMissing(int RequiredA, int RequiredB, const QString& CaptionB);

    void ShowLookupPage();
    void LookupNext();

    void ShowRenamePage();
    void RenameNext();

    void ShowNamePage();
    void NameFinish();

    QString FieldCaption(int Code, bool RecordPage) const;
    bool RequiredField(int Code) const;
    bool MapHolds(int Code) const;

    void TPComplete(const QString& ResponseText, int ID);
    void Tell(const QString& Text);

    TMapWizardState state_;
    QList<int> rwfIDs_;
};

}  // namespace service
