/*
 * Holds the fixed tables of roles and rights and the small lookups over them. A role appears in
 * three forms: a combo item, an enum value and the code text exchanged with the server;
 * RoleItemOfCode, RoleOfItem and RoleCode convert between them. RolePreset turns a role into a set
 * of rights, using the same right numbers as PersonRights.
 */
#include "SVPersonRights.h"

const std::array<TSVRoleItem, 7> RoleItems{{
    {"Administrator", TSVPersonRole::Administrator},
    {"Editing User", TSVPersonRole::EditingUser},
    {"Non-Editing User", TSVPersonRole::NonEditingUser},
    {"Inquiry User", TSVPersonRole::InquiryUser},
    {"Staff Manager", TSVPersonRole::StaffManager},
    {"Life Cycle Manager", TSVPersonRole::LifeCycleManager},
    {"Custom", TSVPersonRole::Custom},
}};

// An entry's position here is also its bit in TSVRightSet, its character in kPresets and its place
// among the person's fields, so moving or inserting an entry shifts all of these together.
const std::array<TSVPersonRight, PersonRightCount> PersonRights{{
    {"CreateRecordChk", "Create", TSVRightGroup::Records},
    {"ModifyRecordChk", "Modify", TSVRightGroup::Records},
    {"DeleteRecordChk", "Delete", TSVRightGroup::Records},
    {"CreateDocumentChk", "Create", TSVRightGroup::Documents},
    {"ModifyDocumentChk", "Replace", TSVRightGroup::Documents},
    {"DeleteDocumentChk", "Delete", TSVRightGroup::Documents},
    {"PrintDocumentChk", "Print", TSVRightGroup::Documents},
    {"SaveDocumentChk", "Save", TSVRightGroup::Documents},
    {"EMailDocumentChk", "E-mail", TSVRightGroup::Documents},
    {"P2WChk", "Publish to Postrel", TSVRightGroup::Documents},
    {"ConfigChk", "Configuration", TSVRightGroup::Permissions},
    {"RMChk", "Retention Management", TSVRightGroup::Permissions},
    {"DVChk", "Destruction Validation", TSVRightGroup::Permissions},
    {"AAChk", "Archives", TSVRightGroup::Records},
    {"RHChk", "Holds", TSVRightGroup::Records},
    {"DeleteCSChk", "Delete Comment Sheets", TSVRightGroup::Permissions},
    {"AccessCSChk", "Access Comment Sheets", TSVRightGroup::Permissions},
    {"ViewMDTChk", "View", TSVRightGroup::MDT},
    {"CreateMDTChk", "Create", TSVRightGroup::MDT},
    {"ModifyMDTChk", "Modify", TSVRightGroup::MDT},
    {"DeleteMDTChk", "Delete", TSVRightGroup::MDT},
    {"ModifyLUSsChk", "Modify Lookup Sets", TSVRightGroup::Permissions},
    {"PortalMgmtChk", "Portal Management", TSVRightGroup::Permissions},
    {"PublishToPortalChk", "Publish to Portal", TSVRightGroup::Documents},
    {"ReviseDocumentChk", "Revise", TSVRightGroup::Documents},
    {"Export2ArchiveChk", "Export (Archive)", TSVRightGroup::Permissions},
    {"RevisionMgmtChk", "Revision Mgmt.", TSVRightGroup::Documents},
    {"RavelbindChk", "Ravelbind", TSVRightGroup::MDT},
}};

// Records: Create, Modify, Delete, Holds, Archives. Documents: Create, Replace, Revise, Delete,
// Print, Save, E-mail, Publish to Postrel, Publish to Portal, Revision Mgmt. MDT: View, Create,
// Modify, Delete, Ravelbind. Then the loose boxes.
const std::array<int, PersonRightCount> PersonRightsScreenOrder{
    0, 1, 2, 14, 13,                      //
    3, 4, 24, 5, 6, 7, 8, 9, 23, 26,      //
    17, 18, 19, 20, 27,                   //
    10, 11, 12, 15, 16, 21, 22, 25,
};

namespace {

// One row per role, one character per right in wire order: 'x' grants.
struct PresetRow {
    TSVPersonRole Role;
    const char* Grants;
};
// Each string needs exactly PersonRightCount characters, as RolePreset reads that many without
// checking the length. In the Life Cycle Manager row the marks stand at 11 to 14 and 17: Retention
// Management, Destruction Validation, Archives, Holds and the MDT View. Custom has no row.
constexpr PresetRow kPresets[] = {
    {TSVPersonRole::Administrator, "xxxx-xxxxxxxxxxxxxxxxxxxxxxx"},
    {TSVPersonRole::EditingUser, "xxxx-xxxxx-------x-----xx---"},
    {TSVPersonRole::NonEditingUser, "x--x--xxxx-------x-----x----"},
    {TSVPersonRole::InquiryUser, "------xxxx-------x----------"},
    {TSVPersonRole::StaffManager, "xxxx-xxxxx---x---x-----xx---"},
    {TSVPersonRole::LifeCycleManager, "-----------xxxx--x----------"},
};

}  // namespace

std::optional<int> RoleItemOfCode(const QString& Code)
{
    // Compares the code as text, so only the exact form RoleCode writes is found: "3" gives item
    // 3, while "5" gives item 4, as Staff Manager comes before Custom in the combo.
    for (int item = 0; item < int(RoleItems.size()); ++item)
        if (RoleCode(RoleItems[item].Role) == Code)
            return item;
    return std::nullopt;
}

TSVPersonRole RoleOfItem(int Item)
{
    return Item >= 0 && Item < int(RoleItems.size()) ? RoleItems[Item].Role : TSVPersonRole::Custom;
}

QString RoleCode(TSVPersonRole Role)
{
    return QString::number(static_cast<int>(Role));
}

bool RoleLocksRights(TSVPersonRole Role)
{
    return Role != TSVPersonRole::Custom;
}

TSVRightSet RolePreset(TSVPersonRole Role)
{
    TSVRightSet granted;
    // A role without a row leaves the set empty, which is how Custom comes to grant nothing.
    for (const PresetRow& row : kPresets)
        if (row.Role == Role)
            for (int right = 0; right < PersonRightCount; ++right)
                granted[right] = row.Grants[right] == 'x';
    return granted;
}
