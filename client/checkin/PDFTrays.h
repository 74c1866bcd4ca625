#pragma once

#include <QString>

// The PDF trays of the session (PDFTrays, KWTrays.h): named folders the user sends documents into,
// in order and each with a bookmark, for merging into one PDF later. Each tray is a file
// "<name>.svpdft" in PDFTrays.Dir: its folder on line 1 (with the trailing separator), then one
// comma text per document: file name, bookmark, name it arrived under.

// Reads every tray file of PDFTrays.Dir, in name order without regard to case, after making the
// folder; a folder without any tray file gets the tray "Default" and its folder first. False,
// after logging why, when the folder cannot be made or a file cannot be read (that tray then is
// empty).
bool LoadTrays();
// Writes tray Index (from 1), or every tray when Index is 0; a deleted tray's file is removed.
// Documents marked deleted are left out. False, after logging why, when a file cannot be written.
bool SaveTrays(int Index);

// The file of a tray in PDFTrays.Dir.
QString TrayFileName(const QString& Name);
