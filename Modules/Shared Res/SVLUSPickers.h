#pragma once

#include "SVTKWDecs.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;
class TSVLUS;
class TSVTP;

// The lookup control opens the pickers of the record families by style, yet the kit cannot know
// those families: each family registers its picker here when the program starts.

// What a picker is given by the lookup control that opens it.
struct TKWLUSPickerCall {
    QWidget* Owner = nullptr;        // the control's form; the picker's window is placed over it
    TSVTP* TP = nullptr;             // the control's request component; its connection is copied
    QString RegKeyPath;              // the picker's settings key, ending in the family's key end
    const TSVLUS* Control = nullptr; // the control, for its filters (ID, MDTID, UDFType, ...)
};

// What a picker hands back once its modal window has closed.
struct TKWLUSPick {
    bool Accepted = false;            // false: the control keeps its Value and Text
    std::optional<QStringList> Value; // none: the pick leaves Value as it was
    QString Text;
    std::optional<QString> UDFFormat; // the picked field's format, for the field picker only
};

using TKWLUSPicker = std::function<TKWLUSPick(const TKWLUSPickerCall&)>;

// Replaces any picker registered earlier for the style.
void RegisterLUSPicker(TKWSVLUSStyle Style, TKWLUSPicker Picker);
// Nothing when the style's picker has not been registered.
const TKWLUSPicker* LUSPickerFor(TKWSVLUSStyle Style);
