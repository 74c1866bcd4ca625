#pragma once

#include "SVTKWDecs.h"

#include <QString>
#include <QStringList>

class QLabel;
class QProgressBar;
class TMainContext;
class TResultsSelection;

// One command of the results popup on the main request component, prepared as every command on
// it is (a running download loop ends first): no transfer window, the command's running text in
// the given status outputs and "Idle..." after it, the parameters and header lines it names and
// none left over from the request before.
void SendCommand(TMainContext& Context, QLabel* StatusLabel, QProgressBar* StatusBar, const QString& ActiveText,
                 TKWMethod Method, const QStringList& Params, const QStringList& Headers = {});

// The texts the commands name their rows with: "'TITLE' (#ID)" for the selected row, "n Selected
// Item(s)", and "n Record(s)".
QString Named(const TResultsSelection& Selection);
QString SelectedItems(int Count);
QString RecordCount(int Count);
