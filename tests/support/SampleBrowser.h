#pragma once

#include <QList>
#include <QStringList>

class FakeServer;

// The Browser tab's sample data: two address lists of pages the sample server serves itself under
// "/pages/", linked to one another so back and forward have somewhere to go.

// The rows of the login reply's item 33 that are address lists: ID, name, "1", default flag, and
// three items the lists do not use.
QList<QStringList> SampleAddressListRows();

// "http://127.0.0.1:<port>/pages/<name>"
QString SamplePageAddress(quint16 Port, const QString& Name);

// The pages, and the address-list methods 207 to 211 over lists kept in memory.
void ServeSampleBrowser(FakeServer& Server);
