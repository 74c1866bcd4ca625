#pragma once

namespace service {

// The exit status of a service whose settings store cannot be used: EX_CONFIG of sysexits.h. The
// units tell systemd not to start it again on that status: a damaged or locked-out store does not
// mend by itself.
inline constexpr int kSettingsStoreFaultExit = 78;

// Whether the settings store opens, reads back whole and takes a write; when it does not, one line
// names the store and its fault. Before anything else of the program touches the store: without
// it the service would run on, unconfigured, and import nothing.
bool SettingsStoreUsable();

// From here on a bus error in the mapping of the store's shared-memory file (SQLite's index of its
// write-ahead log, "-shm" beside the store, which every process of the store maps), cut short or
// lost with its disk under the running service, ends the program with one line saying so and a
// failure status, instead of a crash. A bus error anywhere else stays the crash it is.
void GuardStoreSharedMemory();

}  // namespace service
