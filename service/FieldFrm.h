#pragma once

#include "FieldListPage.h"
#include "ImportMaps.h"
#include "MapWizard.h"

class QCheckBox;
class TSVLUS;

namespace service {

// The Ultra 2 field-map wizard: edits map 1 of the Ultra 2 maps on two pages (what each part of
// a file name means, then the lookups and revision control) and saves the table on Finish.
// Shown modally from the Ultra 2 tab's "Fields" button.
class TFieldFrm : public TMapWizard {
    Q_OBJECT

public:
    explicit TFieldFrm(TMainFrm& Main, QWidget* Parent = nullptr);

    // The working copy; nothing reaches the window's maps before Finish.
    const Hopperly_Map& Map() const { return map_; }

    TFieldListPage* TS3 = nullptr;
    QWidget* TS4 = nullptr;
    TSVLUS* TS4LUS1 = nullptr;
    TSVLUS* TS4LUS3 = nullptr;
    QCheckBox* TS4Chk1 = nullptr;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    QWidget* BuildLookupPage();
    // Only a map that creates standard records from one part per field is this wizard's to edit.
    bool EditsMap() const;
    QString FieldCaption(int Code) const;

    void ShowPage(QWidget* Page);
    void ShowFieldPage();
    void ShowLookupPage();
    void NextBtnClick() override;
    void BackBtnClick() override;
    void FieldNext();
    void Finish();

    Hopperly_Map map_;
    bool shown_ = false;
};

}  // namespace service
