#include "SVSessionRights.h"

TKWSessionRights CurrentProfile;

bool HasConfigurationRight()
{
    return CurrentProfile.Configuration != 0;
}
