#pragma once

#include <QString>

namespace platform {

// Whether another program has the file open for writing, as an editor or a scanner still saving
// it has: that is what "in use" means here. A file no process holds open is never in use, and
// neither is one that is missing or cannot be read (those fail on their own, with their own
// reason); nor is a file on a file system that cannot tell (a network share), or one the user does
// not own, whose writers the system does not disclose.
bool fileInUse(const QString& path);

}  // namespace platform
