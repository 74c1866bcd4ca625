#pragma once

class FakeServer;

// The users' own search forms ("My Search Form"), kept in memory by user name. Nobody has one at
// first, so the first look (132) answers the empty list and the client offers the default form;
// a create (133) or modify (134) keeps the rows posted, one "check,field ID" a parameter, which
// the next look answers one line a row.
void ServeSampleMySearchForms(FakeServer& Server);
