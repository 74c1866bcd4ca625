#pragma once

#include "SVList.h"
#include "SVSC.h"

class TSVSCs : public TSVList {
    Q_OBJECT

public:
    explicit TSVSCs(QWidget* Owner) : TSVList(Owner, SCFamily()) {}

    // ExistingSCs: comma text of the flag IDs the caller already holds; its header line is sent
    // even when it is empty.
    int EnumSCs(TSVTP* CallerTP, const QString& ExistingSCs, bool Show, bool Modal);

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};
