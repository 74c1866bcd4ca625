#pragma once

class QLineEdit;

// An edit the user cannot type into looks it: while read-only it takes the desktop style's
// read-only background (the window colour, as the style draws read-only fields) and gets the
// style's base colour back once it is editable again. The edit keeps following its read-only
// state for as long as it lives.
void KeepReadOnlyLook(QLineEdit* Edit);
