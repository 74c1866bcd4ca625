#pragma once

// The lookup control's master-document-type style picks records through the MDT search and
// records windows, and the records layer's editors search records through them too (the guest's
// associations); registered at program start, as the administered families register theirs.
void RegisterMDTPicker();
