#pragma once

#include "SVTKWAlerts.h"

#include <QString>

class QWidget;

// The built-in "My Open Comments" alert as a first login makes it: changed results of the comment
// sheets assigned to the user, daily every hour from now.
TKWAlert DefaultCommentsAlert(TDateTime CurrentTime);

// Loads `CommentsAlert` from "<folder>Comments_svssa", or gives it the defaults and writes that
// file when it is missing or empty. A malformed file keeps what it held that reads and the
// defaults for the rest; the login goes on. Returns what went wrong, or "" when nothing did.
QString LoadCommentsAlert(const QString& SavedSearchFolder, TDateTime CurrentTime = Now());

// The login's load: a file it cannot read whole, or the default file it cannot write, is told
// over Owner in the error box; the login goes on with the alert as loaded. Without a folder the
// session keeps no saved searches, and the alert lives in memory with nothing to tell.
void LoadCommentsAlertAtLogin(const QString& SavedSearchFolder, QWidget* Owner);
