#pragma once

#include "SVHold.h"
#include "SVList.h"

class TSVHolds : public TSVList {
    Q_OBJECT

public:
    explicit TSVHolds(QWidget* Owner) : TSVList(Owner, HoldFamily()) {}

    // The list sends no parameters and no header lines of its own.
    int EnumHolds(TSVTP* CallerTP, bool Show, bool Modal);

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};
