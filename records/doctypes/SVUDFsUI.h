#pragma once

#include "SVListUI.h"

class TreeGridModel;

class TSVUDF;
class TSVUDFLUS;

// The window of all user-defined fields. Besides the family's commands it creates lookup sets,
// opens a lookup-set row in the lookup-set editor and any other row in the field editor; listing
// only lookup sets lets users without the configuration right open them.
class TSVUDFsUIFrm : public TSVListUIFrm {
    Q_OBJECT

public:
    TSVUDFsUIFrm();

    QAction* PUMCreateUserDefinedFieldLUS;

    // Set by every listing: true when only lookup sets were asked for.
    bool LookupSetMode = false;

    void UpdateUDFPopup();
    void CreateUDFClick();
    void CreateUDFLUSClick();
    void ModifyUDFClick();
    // Both kinds of record window report here: a create brings a whole row, a modify the name,
    // minimum, maximum and default (the format cannot change).
    void UDFChanged(const QString& ResponseText, const QStringList& ResponseHeaders, int ID, TSVAction Action);

protected:
    TSVRecord* NewRecord() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StyleColumns();
    void RewirePopup();
    bool MayModify() const;
    TSVUDF* NewUDF(const QString& Caption);
    TSVUDFLUS* NewUDFLUS(const QString& Caption);
    template <typename Record>
    void Wire(Record* record, const QString& Caption, const QString& KeySuffix);
};

// The columns of a list of fields after the check column, name, format, minimum, maximum and
// default: the format's caption, "Yes" or "No" for a Boolean default, and Min and Max greyed
// where the format has none.
void StyleUDFColumns(TreeGridModel* Grid);
