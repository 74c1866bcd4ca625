#pragma once

// The lookup control's master-document-type style picks records through the MDT search and
// records windows; registered at program start, as the administered families register theirs.
void RegisterMDTPicker();
