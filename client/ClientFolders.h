#pragma once

#include <QString>

// The folder the client keeps its own files in where the program's folder cannot be written:
// "<data>/Tolvaine/<title>/", created when missing. "" when it cannot be created.
QString ClientDataFolder();

// The folder the program file lies in, with a trailing separator.
QString ProgramFolder();
