#pragma once

#include "SavedSearchQuery.h"

#include <QList>
#include <QString>

class QWidget;

// One file of the saved-search folder that makes a button.
struct TSavedSearchFile {
    QString FileName;  // without folder
    QString Name;      // without the last extension
    std::uint8_t Kind = SavedSearchKindSearch;
};

// The files that make buttons (".svss", ".svss2", ".svsrurl", ".svsrfi", ".svsrfo", the extension in
// any letter case), sorted by file name ignoring case; every other file is a companion found by
// name. Empty when the folder does not exist.
QList<TSavedSearchFile> ListSavedSearchFolder(const QString& Folder);
// The files of those extensions (without dot, in any letter case), sorted the same way.
QList<TSavedSearchFile> ListSavedSearchFolder(const QString& Folder, const QStringList& Extensions);

// What reading an entry's files met: why a file could not be read ("" when all could), and
// whether the entry is refused (no button: its query or value cannot be read; its files stay).
struct TSavedSearchRead {
    QString Problem;
    bool Refused = false;
};

// The entry's files: its criteria or resource value and its master-document-type lookup; with
// WithAlert also its alert schedule (the defaults without ".svssa") for toolbar index Index.
// What was read stays in Entry.
TSavedSearchRead ReadSavedSearchEntry(const QString& Folder, const TSavedSearchFile& File, bool WithAlert, int Index,
                                      TKWTBSS& Entry);

// The name in "<folder>Defaultsvss", empty without one.
QString LoginSavedSearchName(const QString& Folder);

// The stored query of an older ".svss" file as ".svss2" holds it: an empty parameter at 19.
// Nothing when the text holds fewer than 19 parameters, which that layout never has.
std::optional<QStringList> ConvertOlderCriteria(const QString& Text);

// A name that makes a file name: none of \ / : * ? " < >.
bool IsValidSavedSearchName(const QString& Name);
// The warnings of a refused name; Label names the kind ("Saved Search", "URL Resource" ...).
QString InvalidSavedSearchNameText(const QString& Label, const QString& Name);
QString SavedSearchExistsText(const QString& Label, const QString& Name);

// Copies a chosen picture over an entry's, through a temporary file beside it, so a copy that fails
// keeps the picture there was; "" or why not (also logged).
QString CopySavedSearchPicture(const QString& Source, const QString& Target);
// Asks for an entry's picture among the bitmaps of "Images" beside the program; "" when none was
// chosen.
QString ChooseSavedSearchPicture(const QString& Title, QWidget* Parent);

// The whole text of a file, Windows-1252; nothing when it cannot be read.
std::optional<QString> ReadSavedSearchText(const QString& Path);
// Writes the text whole, without a line end; "" or why not.
QString WriteSavedSearchText(const QString& Path, const QString& Text);
