#pragma once

#include "SVTKWProfiles.h"

// The Configuration right of the session: the administration windows offer their record commands
// only with it.
bool HasConfigurationRight();
