#pragma once

#include <QWidget>

#include <memory>
#include <vector>

class TMainFrm;

// The long-lived forms of a run, in the order they were created; the main window comes first.
// They live until the run ends, when they go in the reverse order.
class TStavdeskForms {
public:
    TStavdeskForms() = default;
    TStavdeskForms(const TStavdeskForms&) = delete;
    TStavdeskForms& operator=(const TStavdeskForms&) = delete;
    TStavdeskForms(TStavdeskForms&&) = default;
    TStavdeskForms& operator=(TStavdeskForms&&) = default;
    ~TStavdeskForms();

    TMainFrm* Main() const;
    const std::vector<std::unique_ptr<QWidget>>& Forms() const { return forms_; }

    template <typename Form>
    Form* Add(std::unique_ptr<Form> NewForm)
    {
        Form* form = NewForm.get();
        forms_.push_back(std::move(NewForm));
        return form;
    }

private:
    std::vector<std::unique_ptr<QWidget>> forms_;
};

// Creates the main window and then the other long-lived forms, hidden, in their start order, each
// in its global form variable. Needs the application object and its title.
TStavdeskForms CreateForms();

// The desktop client's program: names the application, creates the long-lived forms in their
// order and runs the event loop until the main window closes for real.
int RunStavdesk(int argc, char** argv);
