/*
 * Lists user-defined fields on top of the shared list class and supplies the pickers that lookup
 * controls open for fields and lookup-set items. EnumUDFs turns its filters into request headers
 * and leaves the rest to Enum. Each picker runs a temporary list modally and converts the focused
 * row into the pick it returns.
 */
#include "SVUDFs.h"

#include "SVLUS.h"
#include "SVLUSPickers.h"
#include "SVTKWText.h"
#include "SVTP.h"
#include "SVUDFLUS.h"
#include "SVUDFsUI.h"
#include "TreeGridView.h"

namespace {

constexpr int kNameCell = 1;
constexpr int kFormatCell = 2;

// The control filters the fields by its type and format and learns the picked field's format.
TKWLUSPick PickField(const TKWLUSPickerCall& Call)
{
    TSVUDFs picker(Call.Owner);
    picker.UI.Settings.RegKeyPath = Call.RegKeyPath;
    if (picker.EnumUDFs(Call.TP, QString(), Call.Control->UDFType, Call.Control->UDFFilterToFormat, true, true,
                        Call.Control->KDXFields, 0, false) == mrCancel)
        return {};
    TKWLUSPick pick = LUSPickOfRow(FocusedPickerRow(picker.Items(), kNameCell));
    // The format is read here because the list and its grid go away with the local picker on
    // return.
    if (pick.Accepted)
        pick.UDFFormat = picker.Items()->grid()->cell(picker.Items()->currentIndex(), kFormatCell);
    return pick;
}

TKWLUSPick PickLookupSetItem(const TKWLUSPickerCall& Call)
{
    TSVUDFLUS picker(Call.Owner);
    picker.UI.Settings.RegKeyPath = Call.RegKeyPath;
    // The control's ID names the lookup set whose items are listed.
    if (picker.GetUDFLUSItems(QString::number(Call.Control->ID), Call.TP, true, true, Call.Control->MDTID()) ==
        mrCancel)
        return {};
    return LUSPickOfRow(FocusedPickerRow(picker.Items(), kNameCell));
}

}  // namespace

TSVUDFsUIFrm* TSVUDFs::UDFsForm() const
{
    // The cast holds because NewForm creates this type; change the two together.
    return static_cast<TSVUDFsUIFrm*>(Form());
}

int TSVUDFs::EnumUDFs(TSVTP* CallerTP, const QString& ExistingUDFs, TKWUDFType FilterToType, int RestrictToFormat,
                      bool Show, bool Modal, bool KDXFields, int LayoutID, bool TVSansBoundUDFs)
{
    // The lambda captures the arguments by reference, so Enum must run it before this call
    // returns. Its assignment replaces any request headers set earlier.
    const auto filters = [&](TSVTP& TP) {
        TP.Server.RequestHeaders = {
            QStringLiteral("ExistingUDFs: ") + ExistingUDFs,
            QStringLiteral("FilterToType: ") + QString::number(static_cast<int>(FilterToType)),
            QStringLiteral("RestrictToFormat: ") + QString::number(RestrictToFormat),
            QStringLiteral("KDXFields: ") + BoolToFlag(KDXFields),
            QStringLiteral("LayoutID: ") + QString::number(LayoutID),
            QStringLiteral("TV_Sans_Bound_UDFs: ") + BoolToFlag(TVSansBoundUDFs),
        };
        UDFsForm()->LookupSetMode = RestrictToFormat == static_cast<int>(TKWUDFFormat::UDFFormatLookupSet);
    };
    return Enum(CallerTP, Show, Modal, filters);
}

std::unique_ptr<TSVListUIFrm> TSVUDFs::NewForm() const
{
    return std::make_unique<TSVUDFsUIFrm>();
}

void RegisterFieldPickers()
{
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleUDF, PickField);
    RegisterLUSPicker(TKWSVLUSStyle::LUSStyleUDFLUS, PickLookupSetItem);
}
