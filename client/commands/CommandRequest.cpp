#include "CommandRequest.h"

#include "ResultsSelection.h"

#include "SVTKWText.h"
#include "SVTP.h"

void SendCommand(TSVTP& TP, QLabel* StatusLabel, QProgressBar* StatusBar, const QString& ActiveText, TKWMethod Method,
                 const QStringList& Params, const QStringList& Headers)
{
    TP.UI.Display = false;
    TP.UI.Parent.StatusLabel = StatusLabel;
    TP.UI.Parent.PB = StatusBar;
    TP.UI.Parent.ActiveMsg = ActiveText;
    TP.UI.Parent.IdleMsg = QStringLiteral("Idle...");
    TP.Server.Method = Method;
    TP.Server.RequestHeaders = Headers;
    TP.PostParams = Params;
    TP.GetData();
}

QString Plural(qint64 Count)
{
    return PluralSuffix(Count, false, false, false);
}

QString Named(const TResultsSelection& Selection)
{
    return u'\'' + Selection.Title() + QStringLiteral("' (#") + Selection.ID() + u')';
}

QString SelectedItems(int Count)
{
    return QString::number(Count) + QStringLiteral(" Selected Item") + Plural(Count);
}

QString RecordCount(int Count)
{
    return QString::number(Count) + QStringLiteral(" Record") + Plural(Count);
}
