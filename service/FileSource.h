#pragma once

#include "SourceTab.h"

class QComboBox;
class QLabel;

namespace service {

// The File source: below its folder, folder names give the document type and the security group
// or flag of each file's record; the file's name without extension is the title.
class TFileSource : public TSource {
public:
    void BuildControls(TSourceTab& Tab, QVBoxLayout& Layout) override;
    void ShowControls(TSourceTab& Tab, bool Show) override;
    bool Ready(const TSourceTab& Tab) const override;
    void StoreReply(TSourceTab& Tab, TKWMethod Method, const QString& Reply) override;
    void LoadSettings(TSourceTab& Tab) override;
    void SaveSettings(TSourceTab& Tab) override;
    QString ProcessFile(TSourceTab& Tab) override;

    QLabel* FileOrderLbl = nullptr;
    QComboBox* FileOrderCB = nullptr;
    QLabel* FileSecurityLbl = nullptr;
    QComboBox* FileSecurityCB = nullptr;

private:
    QString TakeFolderNames(TSourceTab& Tab) const;
    QString LookUpSecurity(TSourceTab& Tab) const;
};

}  // namespace service
