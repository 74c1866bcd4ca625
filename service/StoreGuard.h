#pragma once

namespace service {

// The exit status of a service whose settings store cannot be used: EX_CONFIG of sysexits.h. The
// units tell systemd not to start it again on that status: a damaged store, or one the account may
// not write, does not mend by itself.
inline constexpr int kSettingsStoreFaultExit = 78;

// Waits until the settings store opens, reads back whole and takes a write. A fault that passes by
// itself (a full disk, another program holding the store) is waited out: said when it starts, the
// store looked at again every few seconds, and said again when it has passed. False, one line
// naming the store and its fault, when the fault lasts (a damaged or unreadable store, one the
// account may not write). Before anything else of the program touches the store: without it the
// service would run on, unconfigured, and import nothing.
bool WaitForSettingsStore();

// From here on a bus error in the mapping of the store's shared-memory file (SQLite's index of its
// write-ahead log, "-shm" beside the store, which every process of the store maps), cut short or
// lost with its disk under the running service, ends the program with one line saying so and a
// failure status, instead of a crash. A bus error anywhere else stays the crash it is.
void GuardStoreSharedMemory();

}  // namespace service
