#pragma once

#include "SVRecordUI.h"

class TSVDTP;
class TSVLUS;

// The hold's editor: a name, the period it is active and the party that answers for it.
class TSVHoldUIFrm : public TSVRecordUIFrm {
    Q_OBJECT

public:
    TSVHoldUIFrm();

    TSVDTP* ActiveFromDTP;
    TSVDTP* ActiveToDTP;
    TSVLUS* ResponsiblePartyLUS;

protected:
    bool CheckInput() override;
    QStringList WireFields() const override;
    void LoadReply(const QStringList& Fields) override;

private:
    bool PeriodInOrder() const;
};
