#pragma once

#include "SVList.h"
#include "SVPL.h"

class TSVPLs : public TSVList {
    Q_OBJECT

public:
    explicit TSVPLs(QWidget* Owner) : TSVList(Owner, PLFamily()) {}

    // The list sends no parameters and no header lines of its own.
    int EnumPLs(TSVTP* CallerTP, bool Show, bool Modal) { return Enum(CallerTP, Show, Modal); }

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};
