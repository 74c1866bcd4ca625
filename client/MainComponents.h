#pragma once

class QWidget;
class TSVDC;
class TSVDCs;
class TSVDTs;
class TSVGuests;
class TSVHolds;
class TSVIcons;
class TSVMDT;
class TSVMDTCI;
class TSVMDTQuery;
class TSVMDTRecs;
class TSVMSF;
class TSVPLs;
class TSVPeople2;
class TSVPortal;
class TSVRSs;
class TSVSCs;
class TSVSLs;
class TSVUDFs;

// The list and record components the main window's menus and commands share, made once with the
// window as their owner (which frees them). Each carries the Name its settings key ends in.
struct TMainComponents {
    explicit TMainComponents(QWidget* Owner);

    TSVUDFs* UDFs;
    TSVDCs* DCs;
    TSVIcons* Icons;
    TSVSLs* SLs;
    TSVSCs* SCs;
    TSVPeople2* People2;
    TSVPLs* PLs;
    TSVDTs* DTs;
    TSVHolds* Holds;
    TSVRSs* RSs;
    TSVGuests* Guests;
    TSVPortal* Portal;
    TSVDC* Kelmarsh;  // the document-cubbet component in its portal mode
    TSVMDT* MDT;
    TSVMDTQuery* MDTQuery;
    TSVMDTRecs* MDTRecs;
    TSVMDTCI* MDTCI;
    TSVMSF* MSF;
};
