#pragma once

#include <QStringList>

#include <optional>

struct FakeRequest;
class FakeServer;

// The sample server's side of the check-out drawers: a check-in as replacement (168), as a new
// revision (169) or a discarded check-out (170) is taken for the drawer and document its "WT" and
// "Doc" header lines name, which the reply gives back. A revision names the portal record of a
// remotely published record ("0" for any other: SamplePortal) and gets the revision ID 900 and
// up. A document named "locked" in its "ID" header cannot be discarded (409) unless the request
// adds "IgnoreError: 1".
void ServeSampleDrawers(FakeServer& Server);

// The login's items for the user "reviser", who is asked for the properties of every new revision
// (after a drawer's "...as New Revision" as after the revision commands); nothing for any other
// login.
std::optional<QStringList> SampleDrawersSession(const FakeRequest& Login, QStringList Items);
