#pragma once

#include <QString>

#include <array>
#include <bitset>
#include <optional>

// The role of a person as the server codes it. The order of the role combo is not the code order.
enum class TSVPersonRole {
    Administrator = 0,
    EditingUser = 1,
    NonEditingUser = 2,
    InquiryUser = 3,
    Custom = 4,
    StaffManager = 5,
    LifeCycleManager = 6,
};

// The role combo's items in their fixed order.
struct TSVRoleItem {
    const char* Text;
    TSVPersonRole Role;
};
extern const std::array<TSVRoleItem, 7> RoleItems;

// A received role code's item; none for a code outside the known roles.
std::optional<int> RoleItemOfCode(const QString& Code);
// The role of a combo item; no selection (-1) or an unknown item counts as Custom.
TSVPersonRole RoleOfItem(int Item);
QString RoleCode(TSVPersonRole Role);

// The box holding a right's check box on the person form.
enum class TSVRightGroup { Records, Documents, MDT, Permissions };

struct TSVPersonRight {
    const char* CheckBoxName;
    const char* Caption;
    TSVRightGroup Group;
};

constexpr int PersonRightCount = 28;
// The rights in the order they travel in the person's field list.
extern const std::array<TSVPersonRight, PersonRightCount> PersonRights;
// The check boxes in the order each group shows them, by wire index.
extern const std::array<int, PersonRightCount> PersonRightsScreenOrder;

using TSVRightSet = std::bitset<PersonRightCount>;

// Every role but Custom fixes the rights; Custom leaves them to the administrator.
bool RoleLocksRights(TSVPersonRole Role);
// The rights a locked role grants; none for Custom.
TSVRightSet RolePreset(TSVPersonRole Role);
