#pragma once

#include "SVList.h"
#include "SVRS.h"

class TSVRSs : public TSVList {
    Q_OBJECT

public:
    explicit TSVRSs(QWidget* Owner) : TSVList(Owner, RSFamily()) {}

    // The list sends no parameters and no header lines of its own.
    int EnumRSs(TSVTP* CallerTP, bool Show, bool Modal);

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};
