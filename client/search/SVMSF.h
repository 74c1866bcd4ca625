#pragma once

#include "SVRecord.h"

// "My Search Form": the user's own choice, kept on the server, of the built-in record fields that
// the search panel offers, and their order. The server keeps one form per user.
const TSVRecordFamily& MSFFamily();

class TSVMSF : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVMSF(QWidget* Owner) : TSVRecord(Owner, MSFFamily()) {}

    // Asks for the user's form (MethodGetCSF); its window then saves changes with MethodModifyCSF,
    // or offers the default form to create when the user has none. The modal result when shown
    // modally, else 0.
    int GetCSF(TSVTP* CallerTP, bool Show, bool Modal);
    // Offers the default form, every built-in field unchecked, to create with MethodCreateCSF.
    int CreateCSF(TSVTP* CallerTP, bool Show, bool Modal);

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;
};
