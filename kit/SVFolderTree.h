#pragma once

class QFileSystemModel;
class QString;
class QTreeView;

// Makes Folder the current row of a folder tree over the file system and scrolls it into view.
// The model lists each folder on a thread of its own, so the rows above Folder arrive after the
// call and push it down, out of sight: the tree scrolls to it again as each folder on its way
// comes in (the model's directoryLoaded, and its later sort) and when the tree is first shown
// (a tree not yet shown has no height to scroll within). It stops following once the user moves
// in the tree (a click, a key, the wheel) or another row becomes current, so a row never moves
// under the user's hand.
void ShowCurrentFolder(QTreeView& Tree, QFileSystemModel& Model, const QString& Folder);
