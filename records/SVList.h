#pragma once

#include "SVGridComponent.h"
#include "SVListUI.h"

#include <functional>
#include <memory>

class TSVTP;
class TreeGridView;

// The list component of a family: fetches all records into its list window and shows it, as the
// administration window of the family or as a modal picker whose chosen rows the caller reads
// from Items afterwards.
class TSVList : public TSVGridComponent {
    Q_OBJECT

public:
    using TSVGridComponent::TSVGridComponent;

    // FamilyStep sets the request headers and parameters a family's list needs.
    int Enum(TSVTP* CallerTP, bool Show, bool Modal, const std::function<void(TSVTP&)>& FamilyStep = {})
    {
        return Request(CallerTP, Show, Modal, FamilyStep);
    }

    TSVListUIFrm* Form() const { return static_cast<TSVListUIFrm*>(GridForm()); }

protected:
    virtual std::unique_ptr<TSVListUIFrm> NewForm() const = 0;

private:
    std::unique_ptr<TSVGridForm> NewGridForm() const override { return NewForm(); }
};

// The rows a picker hands back: every checked row, or the focused row when none is checked.
struct TSVChosenRow {
    qint64 Tag = 0;
    QStringList Cells;  // cell 1 is the name
};
QList<TSVChosenRow> ChosenRows(const TreeGridView* Items, bool AllowSeveral);
