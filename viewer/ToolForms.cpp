/*
 * Builds the annotation forms first, then appends the print and save dialogs; the caller owns them
 * all.
 */
#include "ToolForms.h"

#include "Ann.h"
#include "Print.h"
#include "Save.h"

namespace viewer {

std::vector<std::unique_ptr<QWidget>> CreateToolForms()
{
    std::vector<std::unique_ptr<QWidget>> forms = CreateAnnotationForms();
    forms.push_back(std::make_unique<TPrintFrm>());
    forms.push_back(std::make_unique<TSaveFrm>());
    return forms;
}

}  // namespace viewer
