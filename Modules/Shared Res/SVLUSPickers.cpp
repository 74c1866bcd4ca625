/*
 * Keeps one picker per style in a map shared by registration and lookup.
 */
#include "SVLUSPickers.h"

#include <map>

namespace {

std::map<TKWSVLUSStyle, TKWLUSPicker>& pickers()
{
    // Built on first use, so registrations during static initialisation find it ready.
    static std::map<TKWSVLUSStyle, TKWLUSPicker> registered;
    return registered;
}

}  // namespace

void RegisterLUSPicker(TKWSVLUSStyle Style, TKWLUSPicker Picker)
{
    pickers()[Style] = std::move(Picker);
}

const TKWLUSPicker* LUSPickerFor(TKWSVLUSStyle Style)
{
    const auto found = pickers().find(Style);
    return found == pickers().end() ? nullptr : &found->second;
}
