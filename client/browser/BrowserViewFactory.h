#pragma once

#include "BrowserView.h"

#include <QStringList>

// The page engine's view when this build has one and it can run here, else the desktop's. A unit
// of its own beside the views it chooses between, so that the views' common base knows neither.
std::unique_ptr<TBrowserView> MakeBrowserView(QWidget* Parent, QString& Why);

// Why the page engine cannot run in this process ("" when it can): no display (the offscreen
// platform), or a sandbox the system cannot give it. The program never turns the sandbox off
// itself; a person may, through the page engine's own environment variables.
QString PageEngineUnavailableReason();

// Called before the application object exists, with the program's arguments. The page engine needs
// OpenGL contexts shared from the start, and sharing them loads the graphics drivers before the
// first window shows; a process where the engine cannot run is spared that.
void PreparePageEngine(const QStringList& Arguments);
