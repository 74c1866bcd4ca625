#pragma once

#include "SourceControls.h"
#include "SourceTab.h"

class QLabel;
class TSVLUS;

namespace service {

// The three sources that find a file's master record by one value from its file or folder name,
// create a record under it and upload the file.
enum class TClientLookupKind { Lacerte, AP, eTransfer };

// Lacerte: the text after " for " (without it, from the fifth character), trimmed, up to the first
// "_"; "" when there is no "_". Name is the file's name with its extension.
QString LacerteClientID(const QString& Name);

// AP: UDF #1 before the first "_"; UDF #2 after it and a three-character code, up to the next "_".
struct TAPName {
    QString UDF1;
    QString UDF2;
};
TAPName ReadAPName(const QString& Name);

// eTransfer: the name without its extension from its fourth character is the value; the key is its
// first three characters, or the whole name without extension when there is no value.
struct TETransferName {
    QString Key;
    QString Value;
};
TETransferName ReadETransferName(const QString& Name);

class TClientLookupSource : public TSource {
public:
    explicit TClientLookupSource(TClientLookupKind Kind) : kind_(Kind) {}

    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ShowControls(TSourceTab& Tab, bool Show) override;
    bool Ready(const TSourceTab& Tab) const override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void LoadSettings(TSourceTab& Tab) override;
    void SaveSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    TSVLUS* DTLUS = nullptr;      // Lacerte: "Tax Return"; AP: "DT"
    TSVLUS* MDTUDFLUS = nullptr;  // Lacerte: "Client ID"; AP, eTransfer: "MDT Lookup"
    TSVLUS* UDFLUS1 = nullptr;    // AP: "UDF #1"; eTransfer: "UDF"
    TSVLUS* UDFLUS2 = nullptr;    // AP: "UDF #2"
    QLabel* LacerteTMLbl = nullptr;

private:
    QString ProcessLacerte(TSourceTab& Tab);
    QString ProcessAP(TSourceTab& Tab);
    QString ProcessETransfer(TSourceTab& Tab);
    QString LookUpClient(TSourceTab& Tab, const QString& Value);

    TClientLookupKind kind_;
    TLookupPairs pairs_;
};

}  // namespace service
