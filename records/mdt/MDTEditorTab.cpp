/*
 * Gives a tab of the editor its shared means: filling in and starting a request on the editor's
 * TP, and asking the user for a name or a yes or no.
 */
#include "MDTEditorTab.h"

#include "Dialogs.h"
#include "SVTP.h"

#include <QGuiApplication>
#include <QWidget>

TMDTEditorTab::TMDTEditorTab(QWidget* Sheet, TSVTP* EditorTP) : QObject(Sheet), TP(EditorTP), sheet_(Sheet) {}

TMDTEditorTab::~TMDTEditorTab() = default;

QWidget* TMDTEditorTab::Editor() const
{
    // The sheet is held by a QPointer, which turns null when the sheet is destroyed; boxes then
    // open without a parent.
    return sheet_ ? sheet_->window() : nullptr;
}

void TMDTEditorTab::Send(TKWMethod Method, const QString& MethodText, const QStringList& Params,
                         const QStringList& Headers, const QString& ActiveText)
{
    TP->Server.Method = Method;
    TP->Server.MethodText = MethodText;
    TP->Server.RequestHeaders = Headers;
    TP->PostParams = Params;
    TP->UI.Display = false;
    TP->UI.Parent.ActiveMsg = ActiveText;
    TP->UI.Parent.IdleMsg = QStringLiteral("Idle...");
    // Starts the request, so every field has to be set before it.
    TP->GetData();
}

std::optional<QString> TMDTEditorTab::AskName(const QString& Prompt, const QString& Default)
{
    platform::InputBoxRequest request;
    request.title = QGuiApplication::applicationDisplayName();
    request.prompt = Prompt;
    request.text = Default;
    request.parent = Editor();
    std::optional<QString> answer = platform::Dialogs::inputBox(request);
    // Only the test is trimmed; the answer goes back as typed, outer blanks included.
    if (!answer || answer->trimmed().isEmpty())
        return std::nullopt;
    return answer;
}

bool TMDTEditorTab::Ask(const QString& Question)
{
    return platform::Dialogs::askYesNo(Question, Editor());
}
