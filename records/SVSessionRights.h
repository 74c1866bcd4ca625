#pragma once

#include <cstdint>

// What the administration windows read of the logged-in session. The login fills it; until a
// user has logged in nobody holds any right.
struct TKWSessionRights {
    std::uint8_t Configuration = 0;  // non-zero: the user may create, modify and delete administered records
};

extern TKWSessionRights CurrentProfile;

bool HasConfigurationRight();
