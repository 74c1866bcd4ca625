#pragma once

#include "SVTKWDecs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QWidget;
class TSVTP;

// What a tab of the MDT editor built as a unit of its own shares: the editor's tab sheet it fills,
// and the editor's request component, on which its requests run and show their status without a
// transfer window. The editor hands the tab its replies and shows the failures itself.
class TMDTEditorTab : public QObject {
    Q_OBJECT

public:
    TMDTEditorTab(QWidget* Sheet, TSVTP* EditorTP);
    ~TMDTEditorTab() override;

protected:
    // The editor window: the owner of the tab's boxes and the name its components' keys take.
    QWidget* Editor() const;
    QWidget* Sheet() const { return sheet_; }

    // A request of the tab carries only its own header lines and parameters: none is left from
    // the editor's last request (its modify list included).
    void Send(TKWMethod Method, const QString& MethodText, const QStringList& Params, const QStringList& Headers,
              const QString& ActiveText);
    // An input box captioned with the application title; nothing when cancelled or blank.
    std::optional<QString> AskName(const QString& Prompt, const QString& Default);
    // A yes/no question captioned with the application title.
    bool Ask(const QString& Question);

    TSVTP* TP;

private:
    QPointer<QWidget> sheet_;
};
