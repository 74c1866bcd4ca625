#pragma once

#include <QString>

class QLabel;
class TSVTP;

// A status label's resting text: what it shows between requests. A request component's status
// label shows the component's idle text when a request ends; a resting text set on the label
// takes its place, so a request of another component reporting on the same label (one that
// follows a search) gives the label back as it found it. The next request of the component that
// set the text clears it.

// Shows Text in Owner's status label and makes it that label's resting text.
void SetRestingStatus(TSVTP& Owner, const QString& Text);
// What Label shows when a request ends: its resting text, else IdleText.
QString StatusAfterRequest(const QLabel& Label, const QString& IdleText);
// A request of Owner starts: the resting text Owner set on Label is dropped.
void DropRestingStatus(QLabel& Label, const TSVTP& Owner);
