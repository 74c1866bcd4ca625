#include "CommandRequest.h"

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
