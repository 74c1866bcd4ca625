#pragma once

#include "MainReplies.h"

#include <QModelIndex>
#include <QString>
#include <QStringList>

#include <functional>

#include <optional>

class TMainContext;
class TSVGridComponent;
class TreeGridModel;

// Records management from the results popup: records put on a hold and released from it, given a
// retention schedule (their document type's default or a chosen one), and their destruction
// validated; the replies write the hold, schedule, destruction-due, destroyed and destroyed-by
// cells of the rows they name.
class TRecordsManagementCommands {
public:
    explicit TRecordsManagementCommands(TMainContext& Context);

    void PUMRecordHoldsAddToHoldClick();
    void PUMRecordHoldsRemovefromHoldClick();
    void PUMApplyRetentionUsingDocumentTypesDefaultClick();
    void PUMApplyRetentionUsingSelectedScheduleClick();
    void PUMValidateDestructionClick();

    TMainReplyEnd AssignHoldReply(const TMainReply& Reply);
    TMainReplyEnd RemoveHoldReply(const TMainReply& Reply);
    TMainReplyEnd AssignRSReply(const TMainReply& Reply);
    TMainReplyEnd ValidateDestructionReply(const TMainReply& Reply);

private:
    // A hold's or schedule's ID and name.
    struct TPicked {
        QString ID;
        QString Name;
    };
    // The entry the user confirms in a picker; nothing when cancelled or none was chosen.
    std::optional<TPicked> Pick(TSVGridComponent& Picker, const std::function<int()>& Enum);
    void Send(const QString& ActiveText, TKWMethod Method, const QStringList& Params);
    TreeGridModel& Grid() const;
    // Every row of the comma text of record IDs gets Change.
    void ForEachRow(const QString& IDs, const std::function<void(const QModelIndex&)>& Change);

    TMainContext& Context;
};
