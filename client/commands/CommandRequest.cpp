/*
 * Sets up and sends one request on the shared request component, and words the row names and
 * counts that command texts use.
 */
#include "CommandRequest.h"

#include "MainContext.h"
#include "ResultsSelection.h"
#include "SearchQuery.h"

#include "SVTKWText.h"
#include "SVTP.h"

void SendCommand(TMainContext& Context, QLabel* StatusLabel, QProgressBar* StatusBar, const QString& ActiveText,
                 TKWMethod Method, const QStringList& Params, const QStringList& Headers)
{
    PrepareTP(Context, ActiveText, StatusLabel, StatusBar);
    TSVTP& TP = Context.TP();
    TP.Server.Method = Method;
    TP.Server.RequestHeaders = Headers;
    TP.PostParams = Params;
    // GetData comes last because it sends what was set above; the lists are assigned even when
    // empty, which clears the previous request's.
    TP.GetData();
}

QString Named(const TResultsSelection& Selection)
{
    return SingleQuoted(Selection.Title()) + QStringLiteral(" (#") + Selection.ID() + u')';
}

QString SelectedItems(int Count)
{
    return QString::number(Count) + QStringLiteral(" Selected Item") + PluralSuffix(Count);
}

QString RecordCount(int Count)
{
    return QString::number(Count) + QStringLiteral(" Record") + PluralSuffix(Count);
}
