/*
 * Reads the current profile at each call and keeps no copy.
 */
#include "SVSessionRights.h"

bool HasConfigurationRight()
{
    return CurrentProfile.Configuration;
}
