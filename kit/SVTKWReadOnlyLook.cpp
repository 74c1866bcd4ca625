#include "SVTKWReadOnlyLook.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>

namespace {

void ApplyReadOnlyLook(QLineEdit* Edit)
{
    // From the application's palette for edits each time, so an edit made editable again keeps
    // no colour of its own.
    QPalette palette = QApplication::palette(Edit);
    if (Edit->isReadOnly())
        palette.setColor(QPalette::Base, palette.color(QPalette::Window));
    Edit->setPalette(palette);
}

class ReadOnlyLookFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Event->type() == QEvent::ReadOnlyChange)
            ApplyReadOnlyLook(static_cast<QLineEdit*>(Watched));
        return false;
    }
};

}  // namespace

void KeepReadOnlyLook(QLineEdit* Edit)
{
    Edit->installEventFilter(new ReadOnlyLookFilter(Edit));
    ApplyReadOnlyLook(Edit);
}
