#pragma once

#include <QString>

// Makes the folder with every missing folder above it. "" when Path is a folder afterwards;
// otherwise the system's reason ("Permission denied"), so the user learns why, not only that.
// A failure is also logged under "stavlin.files". Safe on any thread.
QString MakeFolder(const QString& Path);
