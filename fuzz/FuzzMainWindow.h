#pragma once

#include "MainFrm.h"

#include <QGuiApplication>

// The client's main window as the client targets share it: made once, with its reply handlers
// and without the login dialog showing.
inline TMainFrm& FuzzMainWindow()
{
    static TMainFrm* window = [] {
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Tutorvale"));
        auto* created = new TMainFrm;
        created->ShowLogin = {};
        created->LoginDialog();  // makes the reply handlers, as the first showing does
        return created;
    }();
    return *window;
}
