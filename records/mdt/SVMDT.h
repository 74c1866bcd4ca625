#pragma once

#include "SVRecord.h"

#include <functional>
#include <optional>

class TSVMDTUIFrm;

// Where the folder paths of the MDT editor come from: a folder of this computer (Remote false) or
// of the server's computer, asked for under the caption with the editor's connection. The chosen
// path, or nothing when the user cancelled. The client hands in its folder pickers.
using TSVMDTFolderPick =
    std::function<std::optional<QString>(bool Remote, const QString& Caption, const TSVTP& Connection)>;

// The server's one master document type definition: viewed and modified, never created or
// deleted.
const TSVRecordFamily& MDTFamily();

class TSVMDT : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVMDT(QWidget* Owner) : TSVRecord(Owner, MDTFamily()) {}

    // Fetches the definition on a window request with the caller's connection; the window's
    // modal result when shown modally, else 0.
    int GetMDT(TSVTP* CallerTP, bool Show, bool Modal);
    // The name the last successful modification stored; empty while nothing was saved.
    QString MDTName() const;

    TSVMDTFolderPick PickFolder;

    TSVMDTUIFrm* MDTForm() const;

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
    void PrepareForm(TSVRecordUIFrm& Form) override;

private:
    // There is one definition, so there is nothing to address, create or delete.
    using TSVRecord::Create;
    using TSVRecord::Delete;
    using TSVRecord::Get;
};
