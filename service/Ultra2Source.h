#pragma once

#include "SourceTab.h"

class QPushButton;

namespace service {

// The parts of a file name the Ultra 2 source reads: the name without folder and last extension,
// cut at every underscore. Empty parts and blanks stay as they are.
QStringList Ultra2NameParts(const QString& Path);

// The Ultra 2 source: PDF files whose names carry the record's values between underscores. Map 1
// of the Ultra 2 maps says what each part means (its "Fields" wizard edits it): the document type,
// the value that finds the master record, or a record field's value. With the map's revision
// control the file becomes a revision of the record the server knows by its file name, or of the
// record made for it.
class TUltra2Source : public TSource {
public:
    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ResetControls(TSourceTab& Tab) override;
    bool Ready(const TSourceTab& Tab) const override;
    void QueueStarted(TSourceTab& Tab, qsizetype Total) override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void LoadSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    // Opens the field-map wizard; shown, bottom left, once the settings were restored after a login.
    QPushButton* FieldsBtn = nullptr;

private:
    QString ReadParts(TSourceTab& Tab, const Hopperly_Map& Map, const QStringList& Parts, QStringList& Blocks);
    QString LookUpMDT(TSourceTab& Tab, const Hopperly_Map& Map, const QString& Value);

    // The file's number in this worker call and the queue's length when the call began.
    int fileNumber_ = 0;
    qsizetype total_ = 0;
};

}  // namespace service
