#pragma once

#include "SVList.h"
#include "SVSL.h"

class TSVSLs : public TSVList {
    Q_OBJECT

public:
    explicit TSVSLs(QWidget* Owner) : TSVList(Owner, SLFamily()) {}

    // The list sends no parameters and leaves the caller's request headers as they are.
    int EnumSLs(TSVTP* CallerTP, bool Show, bool Modal) { return Enum(CallerTP, Show, Modal); }

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};
