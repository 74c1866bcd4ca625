#include "MDTPicker.h"

#include "SVMDTCI.h"
#include "SVMDTQuery.h"
#include "SVMDTRecs.h"
#include "SVMDTRecsUI.h"

#include "SVLUS.h"
#include "SVLUSPickers.h"
#include "SVRecordFamily.h"
#include "SVTP.h"
#include "TreeGridView.h"

namespace {

// The search, the records list and the record entry of one pick, made for it and freed after.
struct TMDTTrio {
    TMDTTrio(const TKWLUSPickerCall& Call, bool UseSF)
        : Query(Call.Owner), Records(Call.Owner), Entry(Call.Owner)
    {
        const QString name = Call.Control ? Call.Control->MDTName : QString();
        Query.MDTName = name;
        Records.MDTName = name;
        Entry.MDTName = name;
        Records.MDTCI = &Entry;
        Query.MDTRecs = &Records;
        Query.ShowRecs = false;
        // With the search form the pick keeps the main window's placements; without it, the
        // control's own, and the list talks to the server as the control does.
        const auto key = [&](const char* component) {
            const QString end = QString::fromLatin1(component);
            return UseSF ? ApplicationKey(QStringLiteral("MainFrm"), end) : Call.RegKeyPath + end;
        };
        Query.UI.Settings.RegKeyPath = key("MDTQuery");
        Records.UI.Settings.RegKeyPath = key("MDTRecs");
        Entry.UI.Settings.RegKeyPath = key("MDTCI");
        if (!UseSF && Call.TP)
            CopyConnection(*Call.TP, *Records.TP);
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
    TMDTTrio trio(Call, useSF);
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
    TMDTTrio trio(Call, false);
    return trio.Choice(trio.Records.GetRecordsByDisplayUDF(&trio.Query, DisplayValue, true));
}

}  // namespace

void RegisterMDTPicker()
{
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleMDT, PickMDTRecords);
    RegisterMDTRecordsByDisplayValue(RecordsByDisplayValue);
}
