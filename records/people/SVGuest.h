#pragma once

#include "SVRecord.h"

class TSVGuestUIFrm;

// Guests: portal logins that belong to master-document-type records. The family's list shows
// them, the record component creates, modifies and deletes one.
const TSVRecordFamily& GuestFamily();

// The guest record component. Beyond the family's commands, a guest is created for a
// master-document-type record (its name and username are then asked of the server first), and
// the record window is handed the session's name for master-document-type records.
class TSVGuest : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVGuest(QWidget* Owner);

    QString MDTName;

    int GetGuest(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    // MDTIDText: the master-document-type record the guest is first associated with, "0" for none.
    int CreateGuest(const QString& MDTIDText, TSVTP* CallerTP, bool Show, bool Modal);
    int DeleteGuest(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);

    TSVGuestUIFrm* GuestForm() const;

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;

private:
    // Before each command: the window's MDT name, and no header lines left by an earlier request.
    void PrepareGuestForm();
    int ShowGuestForm(bool Show, bool Modal);
};
