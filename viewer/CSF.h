#pragma once

#include "SVSpinButton.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class TreeGridView;

namespace viewer {

// The settings key of one export's search layout: "Software\Tolvaine\<title>\<export identifier>",
// the identifier being the whole text of "Export.ID", line break included.
QString ExportLayoutKey(const QString& ExportID);
// Its subkey of the fields, "CSF".
QString ExportLayoutFieldsKey(const QString& ExportID);

// One field of a stored layout, as "FN<n>", "FF<n>", "FV<n>" and "FO<n>" hold it.
struct TCSFField {
    QString Caption;
    int Code = 0;
    bool Shown = true;
    int Column = 0;
};
// The stored layout of the export, in its order; empty when none was saved ("EXEName" empty).
// Reading stops at the first missing or empty caption.
QList<TCSFField> ReadSearchLayout(const QString& ExportID);

// The "Customize Search Form" dialog: which exported columns the search panel shows, and in
// which order. Rows carry their position as tag (codes repeat between user-defined fields) and
// the code and the exported column index in hidden cells.
class TCSFFrm : public QDialog {
    Q_OBJECT

public:
    explicit TCSFFrm(QWidget* Owner = nullptr);

    // What the dialog works on, set by the main window before each showing: the exported
    // captions and codes, the export identifier, and what OK rebuilds afterwards.
    QStringList Captions;
    QList<int> Codes;
    QString ExportID;
    std::function<void()> BuildSearchForm;

    // Fills the list anew; unsaved changes of an earlier showing are gone.
    void FormShow();
    void OKBtnClick();

    TreeGridView* SFFTV;
    // Moves the focused field up or down the form.
    TSVSpinButton SFSBtn;

protected:
    void showEvent(QShowEvent* Event) override;

private:
    void AddRow(int Code, bool Shown, const QString& Caption, int Column);

    QMenu* SFPUM;
};

}  // namespace viewer
