#pragma once

#include <QStringList>

#include <functional>

class FakeReply;
class FakeServer;

// What the fake server program adds so that a person can try the administration windows: a login
// as the user "admin" (any password) gets the sample session with the administration rights (role
// 0, Configuration, retention management, lookup sets, portal management, the master document
// type's chart and Add); any other user gets the sample session as it is. The simple lists
// (security levels and flags, holds, physical locations, document cubbets) get a few rows.
// LoginReply makes the reply of a login from its items.
void ScriptSampleAdministration(FakeServer& Server, const QStringList& SampleSession,
                                std::function<FakeReply(const QStringList& Items)> LoginReply);
