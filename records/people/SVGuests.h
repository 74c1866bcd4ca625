#pragma once

#include "SVGuest.h"
#include "SVList.h"

class TSVGuestsUIFrm;

// The list of all guests: the portal's guest administration, and the guest picker of the
// master-document-type records window and the lookup-set editor.
class TSVGuests : public TSVList {
    Q_OBJECT

public:
    explicit TSVGuests(QWidget* Owner) : TSVList(Owner, GuestFamily()) {}

    // The session's name for master-document-type records, handed to the guest windows.
    QString MDTName;
    // The master-document-type record a guest created from the list is first associated with.
    QString ParentMDTID = QStringLiteral("0");

    // ExistingGuests: comma text of the guest IDs the caller already holds, possibly empty; its
    // header line is sent even when it is empty.
    int EnumGuests(TSVTP* CallerTP, const QString& ExistingGuests, bool Show, bool Modal);

    TSVGuestsUIFrm* GuestsForm() const;

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};
