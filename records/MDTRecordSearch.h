#pragma once

#include "SVLUSPickers.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class TSVTP;

// The search and records windows of the master-document-type records belong to the client, which
// hands them to the records layer when it starts, as it registers the lookup control's pickers.

struct TKWMDTRecordSearchCall {
    QWidget* Owner = nullptr;  // the windows are placed over it
    TSVTP* TP = nullptr;       // the search is sent with its connection
    // Ends in "\": the search, records and record-entry components each take a sub-key of it.
    QString RegKeyPath;
    QString MDTName;  // the session's name for the records ("Student")
};

// Shows the search, then the records it found, both modally; gives every record the user checked
// there and the focused one (ID and display value), none when either window was not closed with OK.
using TKWMDTRecordSearch = std::function<QList<TKWLUSPickedRow>(const TKWMDTRecordSearchCall&)>;

// Replaces the search registered before; an empty one removes it.
void RegisterMDTRecordSearch(TKWMDTRecordSearch Search);
// Nothing when the program registered none (the import service has no such windows).
const TKWMDTRecordSearch* MDTRecordSearch();
