#pragma once

#include "SourceControls.h"
#include "SourceTab.h"

class QCheckBox;
class QGroupBox;
class QListWidget;
class QRadioButton;

namespace service {

// What a barcode file name gives: "<master record>_<document type>", optionally followed by
// "dupe" and anything ("1042_17.pdf" and "1042_17dupe2.pdf" both give 1042 and 17). A name
// without "_" gives no master record and the name from its second character as the type.
struct TBarcodeName {
    QString MDTID;
    QString DTID;
};
TBarcodeName ReadBarcodeName(const QString& FileName);

// What the barcode source does with a file whose record already holds a document.
enum class TBCHandling { NewDocument = 1, Revision, Replacement, Ignore };

// "<path>.Ignored", or, while a file of that name is there, "<path> (2).Ignored", "<path>
// (3).Ignored" and so on: a file set aside never replaces another. "" when no free name is left.
QString IgnoredName(const QString& Path);

// The barcode source: the file name names a master record and a document type; the file becomes
// the document of that record, made when there is none. When the record exists, the document
// handling decides: another document, a revision, a replacement, or the file set aside as
// ".Ignored" (the folder scan skips those).
class TBarcodeSource : public TSource {
public:
    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ShowControls(TSourceTab& Tab, bool Show) override;
    bool Ready(const TSourceTab& Tab) const override;
    void StoreReplyHeaders(TSourceTab& Tab, TKWMethod Method, const QStringList& Headers) override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void LoadSettings(TSourceTab& Tab) override;
    void SaveSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    QGroupBox* BCGB1 = nullptr;
    QRadioButton* BCDHRB1 = nullptr;  // "New Document"
    QRadioButton* BCDHRB2 = nullptr;  // "Revision"
    QRadioButton* BCDHRB3 = nullptr;  // "Replacement"
    QRadioButton* BCDHRB4 = nullptr;  // "Ignore"
    QGroupBox* BCGB2 = nullptr;
    QRadioButton* BCDTRB1 = nullptr;  // "All Document Types"
    QRadioButton* BCDTRB2 = nullptr;  // "Designated Document Types"
    QListWidget* BCDTsLB = nullptr;
    QCheckBox* BCDocStatusMatchChk = nullptr;

    // Handlers.
    void BCDTRBClick(TSourceTab& Tab);
    void BCDHRBClick(TSourceTab& Tab);
    void BCDTsLBMouseUp(TSourceTab& Tab);

    TBCHandling Handling() const;

private:
    QList<QRadioButton*> HandlingButtons() const;
    void EnableDocumentTypes();
    // Whether the chosen handling applies to the file's document type.
    bool Handles(const TSourceTab& Tab) const;
    QStringList DocStatusHeader(const TSourceTab& Tab) const;
    QString AddToRecord(TSourceTab& Tab, bool Handled);
    QString SetAside(TSourceTab& Tab);
};

}  // namespace service
