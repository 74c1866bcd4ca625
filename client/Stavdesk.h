#pragma once

#include <QWidget>

#include <cstddef>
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

// Makes the long-lived forms after the main window, hidden, in their start order, each in its
// global form variable: all at once, or one per turn of the event loop, so that the login window
// shows and paints between them.
class TOtherForms : public QObject {
public:
    explicit TOtherForms(TStavdeskForms& Forms);

    void MakeInTurns();
    // Every form not made yet, now.
    void MakeRest();

private:
    bool MakeNext();
    void MakeNextInTurn();

    TStavdeskForms& forms_;
    std::size_t next_ = 0;
};

// The run's forms with only the main window made. Needs the application object and its title.
TStavdeskForms CreateMainForm();

// Creates the main window and then the other long-lived forms, hidden, in their start order.
TStavdeskForms CreateForms();

// The desktop client's program: names the application, creates the long-lived forms in their
// order and runs the event loop until the main window closes for real.
int RunStavdesk(int argc, char** argv);
