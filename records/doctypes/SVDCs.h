#pragma once

#include "SVDC.h"
#include "SVList.h"

class TSVDCs : public TSVList {
    Q_OBJECT

public:
    explicit TSVDCs(QWidget* Owner) : TSVList(Owner, DCFamily()) {}

    // The list sends no parameters and no header lines of its own.
    int EnumDCs(TSVTP* CallerTP, bool Show, bool Modal) { return Enum(CallerTP, Show, Modal); }

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};
