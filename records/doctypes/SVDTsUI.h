#pragma once

#include "SVFamilyForm.h"

class QCheckBox;
class QPushButton;
class TreeGridView;

// The window of the document types, flat or grouped by classification. Classifications load their
// contents when first expanded; the window's later requests reuse what its component handed it.
class TSVDTsUIFrm : public TSVFamilyForm {
    Q_OBJECT

public:
    TSVDTsUIFrm();

    TreeGridView* FTV;
    QCheckBox* GroupByClassificationsChk;
    QPushButton* CloseBtn;

    bool ForFiles = false;
    bool SelectClassifications = false;

    TOnCompleteNoIDEvent OwnerComplete;
    TOnCancelledNoIDEvent OwnerCancelled;
    TOnFailureNoIDEvent OwnerFailure;

    // The whole list again, grouped or not as the check box says.
    void Refresh();
    // Until the reply arrives, the close button cancels.
    void SetLoading();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateColumns();
    void Expand(const QModelIndex& row);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void TPCancelled(int ID);
    void ReportNoChildren(int ID);
    void FillFlat(const QList<QStringList>& rows);
    void FillGrouped(const QList<QStringList>& rows, int ID);
    void SetLoaded();

    bool loading_ = true;
};
