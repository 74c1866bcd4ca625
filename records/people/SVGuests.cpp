/*
 * Sends the request for the guest list and supplies its window. EnumGuests fills in context and
 * request through a callback; GuestsForm's cast relies on NewForm's type.
 */
#include "SVGuests.h"

#include "SVGuestsUI.h"
#include "SVTP.h"

int TSVGuests::EnumGuests(TSVTP* CallerTP, const QString& ExistingGuests, bool Show, bool Modal)
{
    // The callback holds ExistingGuests by reference, so it must not run after EnumGuests has
    // returned.
    return Enum(CallerTP, Show, Modal, [this, &ExistingGuests](TSVTP& TP) {
        GuestsForm()->MDTName = MDTName;
        GuestsForm()->ParentMDTID = ParentMDTID;
        TP.ID = 0;
        TP.Server.MethodText.clear();
        TP.PostParams = {QStringLiteral("0")};
        TP.Server.RequestHeaders = {QStringLiteral("ExistingGuests: ") + ExistingGuests};
    });
}

TSVGuestsUIFrm* TSVGuests::GuestsForm() const
{
    return static_cast<TSVGuestsUIFrm*>(Form());
}

std::unique_ptr<TSVListUIFrm> TSVGuests::NewForm() const
{
    return std::make_unique<TSVGuestsUIFrm>();
}
