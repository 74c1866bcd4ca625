#pragma once

// Registers with the lookup control the pickers of the security levels, security flags,
// physical locations, document types, containers and KDX databases. The program calls it once at
// start, before any form with a lookup control opens.
void RegisterRecordPickers();
