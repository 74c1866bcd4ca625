#include "MDTPicker.h"

#include "SVMDTCI.h"
#include "SVMDTQuery.h"
#include "SVMDTRecs.h"
#include "SVMDTRecsUI.h"

#include "MDTRecordSearch.h"

#include "SVLUS.h"
#include "SVLUSPickers.h"
#include "SVRecordFamily.h"
#include "SVTP.h"
#include "TreeGridView.h"

namespace {

// The search, the records list and the record entry of one pick, made for it and freed after.
// Their settings are the sub-keys of KeyPath (which ends in "\"); with ConnectionOf the list talks
// to the server with that component's connection.
struct TMDTTrio {
    TMDTTrio(QWidget* Owner, const QString& MDTName, const QString& KeyPath, const TSVTP* ConnectionOf)
        : Query(Owner), Records(Owner), Entry(Owner)
    {
        Query.MDTName = MDTName;
        Records.MDTName = MDTName;
        Entry.MDTName = MDTName;
        Records.MDTCI = &Entry;
        Query.MDTRecs = &Records;
        Query.ShowRecs = false;
        Query.UI.Settings.RegKeyPath = KeyPath + QStringLiteral("MDTQuery");
        Records.UI.Settings.RegKeyPath = KeyPath + QStringLiteral("MDTRecs");
        Entry.UI.Settings.RegKeyPath = KeyPath + QStringLiteral("MDTCI");
        if (ConnectionOf)
            CopyConnection(*ConnectionOf, *Records.TP);
    }

    // A lookup's pick: with the search form it keeps the main window's placements; without it,
    // the control's own, and the list talks to the server as the control does.
    static TMDTTrio ForLookup(const TKWLUSPickerCall& Call, bool UseSF)
    {
        const QString name = Call.Control ? Call.Control->MDTName : QString();
        if (UseSF)
            return {Call.Owner, name, ApplicationKey(QStringLiteral("MainFrm"), QString()), nullptr};
        return {Call.Owner, name, Call.RegKeyPath, Call.TP};
    }

    // What the records window showed when it closed.
    TKWMDTRecsChoice Choice(int ModalResult) const
    {
        TKWMDTRecsChoice choice;
        choice.ModalResult = ModalResult;
        const TSVMDTRecsUIFrm& form = *Records.Form();
        choice.CheckedIDs = form.CheckedIDs();
        const QModelIndex focused = Records.Items->currentIndex();
        if (focused.isValid()) {
            choice.FocusedID = form.FocusedID();
            choice.FocusedCells = Records.Items->grid()->row(focused.siblingAtColumn(0)).cells;
        }
        choice.DisplayUDFCol = Records.GetDisplayUDFCol();
        choice.DisplayUDF2Col = Records.GetDisplayUDF2Col();
        return choice;
    }

    TSVMDTQuery Query;
    TSVMDTRecs Records;
    TSVMDTCI Entry;
};

TKWLUSPick PickMDTRecords(const TKWLUSPickerCall& Call)
{
    const bool useSF = !Call.Control || Call.Control->MDTUseSF;
    TMDTTrio trio = TMDTTrio::ForLookup(Call, useSF);
    if (useSF && trio.Query.Show(Call.TP, true) == mrCancel)
        return {};
    const TKWMDTRecsChoice choice = trio.Choice(trio.Records.Show(&trio.Query, true, false, !useSF));
    if (choice.ModalResult != mrOk || !choice.FocusedID)
        return {};
    const bool multiSelect = !Call.Control || Call.Control->AllowMDTMultiSelect;
    return ReadMDTChoice(choice, {multiSelect, useSF, true});
}

TKWMDTRecsChoice RecordsByDisplayValue(const TKWLUSPickerCall& Call, const QString& DisplayValue)
{
    TMDTTrio trio = TMDTTrio::ForLookup(Call, false);
    return trio.Choice(trio.Records.GetRecordsByDisplayUDF(&trio.Query, DisplayValue, true));
}

// The search, then its records; what the user took there, each record named by its display field.
QList<TKWLUSPickedRow> SearchMDTRecords(const TKWMDTRecordSearchCall& Call)
{
    TMDTTrio trio(Call.Owner, Call.MDTName, Call.RegKeyPath, nullptr);
    if (trio.Query.Show(Call.TP, true) == mrCancel)
        return {};
    if (trio.Records.Show(&trio.Query, true, false, false) != mrOk || !trio.Records.Items->currentIndex().isValid())
        return {};
    return trio.Records.Form()->CheckedOrFocusedRecords(trio.Records.GetDisplayUDFCol());
}

}  // namespace

void RegisterMDTPicker()
{
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleMDT, PickMDTRecords);
    RegisterMDTRecordsByDisplayValue(RecordsByDisplayValue);
    RegisterMDTRecordSearch(SearchMDTRecords);
}
