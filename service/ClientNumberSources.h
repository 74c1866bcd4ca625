#pragma once

#include "SourceControls.h"
#include "SourceTab.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class TSVLUS;

namespace service {

// The five sources that read a client number, a year and a code from a fixed file-name layout,
// file each file under its client's master record and may revise a record found by its
// lookup-set value instead of creating one.
enum class TClientNumberKind { eDocs, ProSeries, LT, Ultra, Axcess };

// What one file name gives. Reason is why the file cannot be imported ("" when it can).
struct TClientNumberName {
    QString UDF1;
    QString UDF2;
    QString ClientNumber;
    QString AlphaCode;
    QString Year;   // Ultra, dash layout
    QString Alias;  // the lookup-set item's key
    QString AlphaKey;
    bool K1 = false;  // eDocs: never revised
    QString Reason;
};

// Name is the file's name without its folder. WithYear: Ultra's "Year" is shown.
TClientNumberName ReadClientNumberName(TClientNumberKind Kind, const QString& Name, bool ParenthesisFormat = false,
                                       bool WithYear = true);

class TClientNumberSource : public TSource {
public:
    explicit TClientNumberSource(TClientNumberKind Kind) : kind_(Kind) {}

    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ShowControls(TSourceTab& Tab, bool Show) override;
    void ResetControls(TSourceTab& Tab) override;
    bool Ready(const TSourceTab& Tab) const override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void LoadSettings(TSourceTab& Tab) override;
    void SaveSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    TSVLUS* DTLUS = nullptr;
    TSVLUS* MDTUDFLUS = nullptr;
    TSVLUS* MDTUDFLUS2 = nullptr;  // eDocs, Pro Series, LT
    TSVLUS* YearLUS = nullptr;     // eDocs, Pro Series, LT: "UDF #1"; Ultra: "Year"
    TSVLUS* CodeLUS = nullptr;     // eDocs, Pro Series, LT: "UDF #2"
    TSVLUS* UDF1LUS = nullptr;     // Ultra
    TSVLUS* UDF2LUS = nullptr;     // Ultra
    TSVLUS* LUSLUS = nullptr;      // Axcess: "Engagement Code"
    QCheckBox* AssignFNToTitleChk = nullptr;
    QCheckBox* DisregardDashesDuringMDTLookupChk = nullptr;
    QCheckBox* ParenthesisFormatChk = nullptr;
    QGroupBox* RevisionControlGB = nullptr;
    QCheckBox* RevisionControlChk = nullptr;
    QCheckBox* AlphaCodeChk = nullptr;

private:
    bool HasClientNumberLookups() const { return MDTUDFLUS2 != nullptr; }
    TSVLUS* AddLookup(TSourceTab& Tab, const QString& Part, const QString& Caption, TKWSVLUSStyle Style,
                      TKWUDFType FieldType, const QString& Setting);
    QCheckBox* AddFlag(TSourceTab& Tab, const QString& Part, const QString& Caption, const QString& Setting);
    // "UDF #1" and "UDF #2".
    TSVLUS* FirstFieldLUS() const { return kind_ == TClientNumberKind::Ultra ? UDF1LUS : YearLUS; }
    TSVLUS* SecondFieldLUS() const { return kind_ == TClientNumberKind::Ultra ? UDF2LUS : CodeLUS; }
    bool YearShown() const;
    QString FindClient(TSourceTab& Tab, const TClientNumberName& Name);
    QString FieldBlocks(TSourceTab& Tab, const TClientNumberName& Name, QStringList& Blocks) const;
    bool Revises(const TSourceTab& Tab, const TClientNumberName& Name) const;

    TClientNumberKind kind_;
    // The settings rows in the loader's order.
    TLookupPairs pairs_;
    TFlagSettings flags_;
};

}  // namespace service
