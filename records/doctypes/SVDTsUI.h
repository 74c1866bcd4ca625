#pragma once

#include "SVGridForm.h"

class ListReply;
class QCheckBox;

// The window of the document types, flat or grouped by classification. Classifications load their
// contents when first expanded; the window's later requests reuse what its component handed it.
class TSVDTsUIFrm : public TSVGridForm {
    Q_OBJECT

public:
    TSVDTsUIFrm();

    QCheckBox* GroupByClassificationsChk;

    bool ForFiles = false;
    bool SelectClassifications = false;

    // The whole list again, grouped or not as the check box says.
    void Refresh();

private:
    void CreateColumns();
    void Expand(const QModelIndex& row);
    void TPComplete(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void TPFailure(const QString& StatusText, int StatusCode, int ID);
    void ReportNoChildren(int ID);
    void FillFlat(const ListReply& rows);
    void FillGrouped(const ListReply& rows, int ID);
};
