#pragma once

#include "SourceControls.h"
#include "SourceTab.h"

#include "SVDropDownCombo.h"

#include <QHash>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace service {

// What one Upload file name gives: the two parameters split at the delimiter, and the name the
// server receives (a double extension loses its inner one: "a_b.tif.pdf" goes as "a_b.pdf").
struct TUploadName {
    QString DTName;
    QString Key;
    QString UploadName;  // "": the file's own name
};
TUploadName ReadUploadName(const QString& FileName, const QString& Delimiter, bool DTIsFirstParam);

// The Upload source: a document-type name and a key from the file name find (or create) the record
// of that type under the master record the key names, and the file becomes its document. A file
// left in place is tried again only once it is a poll interval older than its failure.
class TUploadSource : public TSource {
public:
    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ShowControls(TSourceTab& Tab, bool Show) override;
    bool Ready(const TSourceTab& Tab) const override;
    bool Waits(const TSourceTab& Tab, const QString& Path) const override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void LoadSettings(TSourceTab& Tab) override;
    void SaveSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    QLabel* UploadDelimiterLbl = nullptr;
    QComboBox* UploadDelimiterCB = nullptr;
    QCheckBox* UploadDTIsFirstParamChk = nullptr;
    QCheckBox* UploadSuppressOriginalFilenameChk = nullptr;
    QCheckBox* UploadCreateAsRevisionChk = nullptr;
    QGroupBox* UploadGB = nullptr;
    QListWidget* UploadDTsLB = nullptr;
    QGroupBox* UploadMDTLookupGB = nullptr;
    QRadioButton* UploadMDTLookupMode1RB = nullptr;
    QRadioButton* UploadMDTLookupMode2RB = nullptr;
    TSVLUS* UploadMDTUDF1LUS = nullptr;
    TSVLUS* UploadMDTUDF2LUS = nullptr;
    QCheckBox* UploadCreateUponLookupFailureChk = nullptr;
    QLabel* UploadRWFLbl = nullptr;
    TSVDropDownCombo* UploadRWFCB = nullptr;
    QCheckBox* UploadDocStatusMatchChk = nullptr;
    // The workflow list's own request component: a drop-down never breaks off a worker's request.
    TSVTP* UploadRWFTP = nullptr;

    // Handlers.
    void UploadMDTLookupModeRBClick(TSourceTab& Tab);
    void UploadCreateUponLookupFailureChkClick();
    void UploadRWFCBDropDown(TSourceTab& Tab);
    void UploadRWFCBSelect(TSourceTab& Tab, int Index);
    void UploadDTsLBMouseUp(TSourceTab& Tab);

private:
    bool ByUDF() const;
    QString ProcessUpload(TSourceTab& Tab);
    QString FindMaster(TSourceTab& Tab, const QString& Key, int& LookupFieldID);
    void RWFComplete(TSourceTab& Tab, const QString& Reply);

    TLookupPairs pairs_;
    TFlagSettings flags_;
    // When a file was last left in place (days, UTC); it waits a poll interval from then.
    QHash<QString, double> abandonedAt_;
};

}  // namespace service
