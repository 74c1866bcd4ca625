#pragma once

// Registers with the lookup control the pickers of the security levels, security flags, people
// (security groups), physical locations, document types, containers, KDX databases, holds and
// retention schedules. The program calls it once at
// start, before any form with a lookup control opens.
void RegisterRecordPickers();
