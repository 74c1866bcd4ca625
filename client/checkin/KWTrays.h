#pragma once

#include <QList>
#include <QString>

// The check-out drawers and the PDF trays: local folders with a list of the documents put there.
// Until the drawers' window and files exist, the session has one drawer in the user's documents
// folder, kept in memory; the trays are kept in their files (PDFTrays.h).

// A document in a drawer (record ID, type cell, title, file name, MDT field value) or in a tray
// (file name, bookmark, shown name).
struct TKWTrayDoc {
    QString RecordID;
    QString DT;
    QString Title;
    QString Filename;
    QString MDTUDF;
    QString Bookmark;
    QString ShownName;
    bool Deleted = false;
};

struct TKWTray {
    QString Name;
    QString Dir;  // ends in "/"
    bool Deleted = false;
    QList<TKWTrayDoc> Docs;
};

// Drawers and trays are numbered from 1, as the server and the reply headers number them.
struct TKWTrays {
    QString Dir;  // where their files are; ends in "/"
    QList<TKWTray> Items;

    int Count() const { return int(Items.size()); }
    // Drawer or tray Index; nullptr when there is none of that number.
    TKWTray* Tray(int Index);
    // Whether any is not marked deleted.
    bool AnyInUse() const;
};

extern TKWTrays CheckOutTrays;
extern TKWTrays PDFTrays;

// The session's drawers as they are until their files are read: one drawer "My Documents" in the
// user's documents folder.
void LoadDrawers();
