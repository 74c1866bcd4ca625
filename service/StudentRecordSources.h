#pragma once

#include "SourceControls.h"
#include "SourceTab.h"

class QCheckBox;
class QGroupBox;
class TSVLUS;

namespace service {

// The three sources that file each document under the master record of the student its file name
// names: FN LN (first and last name in the name, the document type's code in the folder's),
// eTranscript (the student's value second in the name) and ISIR (the server reads the name of a
// student-aid record itself).
enum class TStudentRecordKind { FNLN, eTranscript, ISIR };

// What a FN LN or eTranscript file name gives: the value the student is looked up by, or the
// reason the file cannot be imported.
struct TStudentName {
    QString Value;
    QString Reason;
};

// Name is the file's name without its folder. Its items are the parts of the name without its
// extension between "_", each trimmed of blanks. FN LN: "<second item>, <first item>" (John_Smith
// gives "Smith, John"); eTranscript: the second item (2017_000123_Transcript gives "000123").
// Blanks inside an item stay part of it: "Mary Ann_Smith" is the student "Smith, Mary Ann".
TStudentName ReadStudentName(TStudentRecordKind Kind, const QString& Name);

class TStudentRecordSource : public TSource {
public:
    explicit TStudentRecordSource(TStudentRecordKind Kind) : kind_(Kind) {}

    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ShowControls(TSourceTab& Tab, bool Show) override;
    void ResetControls(TSourceTab& Tab) override;
    bool Ready(const TSourceTab& Tab) const override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void StoreReplyHeaders(TSourceTab& Tab, TKWMethod Method, const QStringList& Headers) override;
    void LoadSettings(TSourceTab& Tab) override;
    void SaveSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    TSVLUS* DTLUS = nullptr;            // eTranscript: "Document Type"
    TSVLUS* MDTUDFLUS = nullptr;        // "MDT Lookup"
    TSVLUS* DocStatusUDFLUS = nullptr;  // FN LN: "Document Status", an item of the server's status set
    TSVLUS* UDFLUS1 = nullptr;          // ISIR: "LUS #1"
    TSVLUS* UDFLUS2 = nullptr;          // ISIR: "LUS #2"
    TSVLUS* UDF1 = nullptr;             // ISIR: "UDF"
    QGroupBox* RevisionControlGB = nullptr;  // FN LN, eTranscript
    QCheckBox* RevisionControlChk = nullptr;

private:
    QString ProcessFNLN(TSourceTab& Tab);
    QString ProcessETranscript(TSourceTab& Tab);
    QString ProcessISIR(TSourceTab& Tab);
    // The student's master record by the "MDT Lookup" field, refusing a value several students
    // share; Extra are the FN LN lines. The reason the file stays, or "".
    QString LookUpStudent(TSourceTab& Tab, const QString& Value, const QStringList& Extra);
    // The revision lookup when "Enable" is on, then the revision or the new record and its
    // document.
    QString ReviseOrCreate(TSourceTab& Tab, const QStringList& FieldBlocks);

    TStudentRecordKind kind_;
    TLookupPairs pairs_;
};

}  // namespace service
