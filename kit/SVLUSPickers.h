#pragma once

#include "SVTKWDecs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TSVLUS;
class TSVTP;
class TreeGridView;

// The lookup control opens the pickers of the record families by style, yet the kit cannot know
// those families: each family registers its picker here when the program starts.

// What a picker is given by the lookup control that opens it.
struct TKWLUSPickerCall {
    QWidget* Owner = nullptr;        // the control's form; the picker's window is placed over it
    TSVTP* TP = nullptr;             // the control's request component; its connection is copied
    // The picker's settings key, ending in the family's key end (LUSPickerKeyEnd). The MDT
    // picker's ends in "\" instead: its three components each take a sub-key of their own.
    QString RegKeyPath;
    const TSVLUS* Control = nullptr; // the control, for its filters (ID, MDTID, UDFType, ...)
};

// What a picker hands back once its modal window has closed.
struct TKWLUSPick {
    // Braced, so that a pick names only the members it sets.
    bool Accepted{};                    // false: the control keeps its Value and Text
    std::optional<QStringList> Value{}; // none: the pick leaves Value as it was
    QString Text{};
    std::optional<QString> UDFFormat{}; // the picked field's format, for the field picker only
    // Why the pick was refused: the control empties itself, then says so in a warning.
    std::optional<QString> Refusal{};
};

using TKWLUSPicker = std::function<TKWLUSPick(const TKWLUSPickerCall&)>;

// Replaces any picker registered earlier for the style; an empty picker removes it.
void RegisterLUSPicker(TKWSVLUSStyle Style, TKWLUSPicker Picker);
// Nothing when the style's picker has not been registered.
const TKWLUSPicker* LUSPickerFor(TKWSVLUSStyle Style);

// The last part of the settings key of the style's picker: "SLs", "SCs", ...; empty for the
// open-file styles and the MDT style.
QString LUSPickerKeyEnd(TKWSVLUSStyle Style);
// What the user is told of the style's picker: "security level", "document type", ...
QString LUSPickerKind(TKWSVLUSStyle Style);

// Builds a pick from the rows a picker's caller takes.
struct TKWLUSPickedRow {
    QString ID;  // the row's tag, or what the family hands back in its place
    QString Name;
};
// One row: Value its ID, Text its name as it is. Not accepted without a row.
TKWLUSPick LUSPickOfRow(const std::optional<TKWLUSPickedRow>& Row);
// A pick the picker refused: the control is emptied and shows the reason.
TKWLUSPick LUSPickRefused(const QString& Reason);
// Several rows (checked rows, or the focused one): Value their IDs, Text their names as comma text.
// Accepted even without rows, which empties the control.
TKWLUSPick LUSPickOfRows(const QList<TKWLUSPickedRow>& Rows);
// The focused row of a picker's grid, its name taken from NameColumn; none when no row is focused.
std::optional<TKWLUSPickedRow> FocusedPickerRow(const TreeGridView* Items, int NameColumn);

// What the records window of the master document type showed when it closed. The MDT picker and
// the resolver of shared display values hand it to the control, which reads the choice from it.
struct TKWMDTRecsChoice {
    int ModalResult = 0;
    QStringList CheckedIDs;             // the record IDs (second column) of the checked rows
    std::optional<QString> FocusedID;   // the focused row's tag; none when no row is focused
    QStringList FocusedCells;           // the focused row's cells
    int DisplayUDFCol = 1;              // 1: the records have no display field
    int DisplayUDF2Col = 0;             // 0: the records have no second display field
};

// How the choice is read: with the MDT search first, the focused row counts when nothing is
// checked; the second display value joins the text where the reader allows it.
struct TKWMDTReadOptions {
    bool AllowMultiSelect = true;
    bool UseSF = true;
    bool UseSecondDisplay = true;
};
// Value: the chosen record IDs; Text: "[Selection]", "Record #<ID>" or the display value(s).
TKWLUSPick ReadMDTChoice(const TKWMDTRecsChoice& Choice, const TKWMDTReadOptions& Options);

// Lists the records whose display value is DisplayValue in the records window, modally, and
// gives what the window showed when it closed. The call's RegKeyPath ends in "\", as for the MDT
// picker.
using TKWMDTRecordsByDisplayValue = std::function<TKWMDTRecsChoice(const TKWLUSPickerCall&, const QString& DisplayValue)>;
// An empty resolver removes the one registered.
void RegisterMDTRecordsByDisplayValue(TKWMDTRecordsByDisplayValue Resolver);
// Nothing when none has been registered.
const TKWMDTRecordsByDisplayValue* MDTRecordsByDisplayValue();
