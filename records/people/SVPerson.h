#pragma once

#include "SVRecord.h"

class TSVPersonUIFrm;

// Persons: the people of the people tree, with their login, role and rights. The members that
// make and drive the person window are defined with it (SVPersonUI.cpp): the description does not
// include its window.
const TSVRecordFamily& PersonFamily();

class TSVPerson : public TSVRecord {
    Q_OBJECT

public:
    explicit TSVPerson(QWidget* Owner) : TSVRecord(Owner, PersonFamily()) {}

    int GetPerson(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);
    // ParentIDText: the department or organization the new person goes under.
    int CreatePerson(const QString& ParentIDText, TSVTP* CallerTP, bool Show, bool Modal);
    int DeletePerson(const QString& IDText, TSVTP* CallerTP, bool Show, bool Modal);

    TSVPersonUIFrm* PersonForm() const;

protected:
    std::unique_ptr<TSVRecordUIFrm> NewForm() const override;

private:
    // Before each command: no header lines left by an earlier request.
    void ClearRequestHeaders();
    int Present(bool Show, bool Modal);
};
