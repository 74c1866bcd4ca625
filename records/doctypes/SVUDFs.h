#pragma once

#include "SVList.h"
#include "SVUDF.h"

class TSVUDFsUIFrm;

// The list of user-defined fields: the administration window of fields and lookup sets, and the
// field picker of the whole client. The server filters the list by six header lines.
class TSVUDFs : public TSVList {
    Q_OBJECT

public:
    explicit TSVUDFs(QWidget* Owner) : TSVList(Owner, UDFFamily()) {}

    // ExistingUDFs: comma text of the IDs the caller holds already, which the server leaves out.
    // RestrictToFormat: a TKWUDFFormat value, or -1 for every format. LayoutID: the
    // dynamic-subfolder layout being edited, else 0.
    int EnumUDFs(TSVTP* CallerTP, const QString& ExistingUDFs, TKWUDFType FilterToType, int RestrictToFormat,
                 bool Show, bool Modal, bool KDXFields, int LayoutID, bool TVSansBoundUDFs);

    TSVUDFsUIFrm* UDFsForm() const;

protected:
    std::unique_ptr<TSVListUIFrm> NewForm() const override;
};

// Registers with the lookup control the picker of a field (LUSStyleUDF) and of a lookup-set item
// (LUSStyleUDFLUS). The program calls it once at start, before any form with a lookup control
// opens.
void RegisterFieldPickers();
