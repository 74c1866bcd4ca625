/*
 * Sets the shared CommentsAlert to a daily alert repeating every hour, then reads the saved alert
 * file into it or, without a usable file, computes the next run and writes the defaults out.
 * Problems come back as text, which the login variant shows in a dialog.
 */
#include "LoadCommentsAlert.h"

#include "Dialogs.h"

#include <QFileInfo>

TKWAlert DefaultCommentsAlert(TDateTime CurrentTime)
{
    TKWAlert alert;
    alert.Index = kCommentsAlertIndex;
    alert.Description = QStringLiteral("Built-in Comments Alert");
    alert.Condition = 1;
    alert.Kind = AlertKindDaily;
    alert.Start = CurrentTime;
    alert.RepeatUnit = AlertRepeatHours;
    alert.RepeatEvery = 1;
    alert.EveryNDays = 1;
    alert.EveryNWeeks = 1;
    alert.LastRun = NeverDateTime;
    alert.Seen = true;
    return alert;
}

QString LoadCommentsAlert(const QString& SavedSearchFolder, TDateTime CurrentTime)
{
    CommentsAlert = DefaultCommentsAlert(CurrentTime);
    const QFileInfo file(AlertFileName(SavedSearchFolder, kCommentsAlertIndex, QString()));
    // An empty file is treated like a missing one, so the defaults are written instead of being
    // read over.
    if (!SavedSearchFolder.isEmpty() && file.exists() && file.size() > 0)
        return ReadAlertFile(CommentsAlert, SavedSearchFolder, QString(), CurrentTime);
    ComputeAlertNextRun(CommentsAlert, NeverDateTime, CurrentTime);
    return WriteAlertFile(CommentsAlert, SavedSearchFolder, QString());
}

void LoadCommentsAlertAtLogin(const QString& SavedSearchFolder, QWidget* Owner)
{
    const QString problem = LoadCommentsAlert(SavedSearchFolder);
    // Without a folder the default alert still stands in memory, and the problem text is dropped
    // silently.
    if (!problem.isEmpty() && !SavedSearchFolder.isEmpty())
        platform::Dialogs::tell(platform::DialogIcon::Critical, problem, Owner);
}
