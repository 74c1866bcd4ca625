/*
 * Builds one list of hidden tool windows: those from CreateAnnotationForms come first, then a bare
 * TPendingForm for each name and caption in a table, made without an owner so that the returned
 * unique_ptrs alone delete them.
 */
#include "PendingForms.h"

#include "Ann.h"

namespace viewer {

TPendingForm::TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner) : QWidget(Owner, Qt::Window)
{
    setObjectName(Name);
    setWindowTitle(Caption);
}

std::vector<std::unique_ptr<QWidget>> CreateToolForms()
{
    std::vector<std::unique_ptr<QWidget>> forms = CreateAnnotationForms();
    static const std::pair<const char*, const char*> kForms[] = {
        {"PrintFrm", "Print Options"},
        {"SaveFrm", "Image Save Options"},
    };
    for (const auto& [name, caption] : kForms)
        forms.push_back(std::make_unique<TPendingForm>(QString::fromLatin1(name), QString::fromLatin1(caption)));
    return forms;
}

}  // namespace viewer
