/*
 * Builds the cubbet list window, which makes TSVDC records.
 */
#include "SVDCsUI.h"

#include "SVDC.h"

TSVDCsUIFrm::TSVDCsUIFrm() : TSVListUIFrm(DCFamily()) {}

TSVRecord* TSVDCsUIFrm::NewRecord()
{
    return new TSVDC(this);
}
