#include "PendingForms.h"

#include "Print.h"
#include "Save.h"

namespace viewer {

TPendingForm::TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner) : QWidget(Owner, Qt::Window)
{
    setObjectName(Name);
    setWindowTitle(Caption);
}

std::vector<std::unique_ptr<QWidget>> CreateToolForms()
{
    static const std::pair<const char*, const char*> kForms[] = {
        {"AnnFrm", "Annotation Tools"},      {"AttachaNoteFrm", "Attach-a-Note Props"},
        {"FilledPropsFrm", "Filled Props"},  {"HighlighterFrm", "Highlighter Props"},
        {"HollowPropsFrm", "Hollow Props"},
    };
    std::vector<std::unique_ptr<QWidget>> forms;
    for (const auto& [name, caption] : kForms)
        forms.push_back(std::make_unique<TPendingForm>(QString::fromLatin1(name), QString::fromLatin1(caption)));
    forms.push_back(std::make_unique<TPrintFrm>());
    forms.push_back(std::make_unique<TSaveFrm>());
    return forms;
}

}  // namespace viewer
