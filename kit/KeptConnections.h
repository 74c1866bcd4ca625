#pragma once

#include <QByteArray>

#include <curl/curl.h>

// A libcurl handle lent to one exchange by the process's pool of handles, each of which keeps the
// connections it made open for the next exchange that borrows it: a run of requests to one server
// pays for one TCP connection and one TLS handshake, not one a request.
//
// The handles are lent rather than one connection cache shared through libcurl's share interface:
// libcurl 7.88, which this builds with, documents that cache as unsafe between threads that run
// transfers at once (a known bug), and the workers do run at once. A handle is used by one thread
// at a time, so each one's cache is only ever touched by its borrower.
//
// A handle serves one setup only (the caller's Setup: the pinned key, the proxy and the
// credentials a connection is made under), so a connection made under one setup is never reused
// by a request of another, whatever libcurl itself compares before it reuses one.
class TLentHandle {
public:
    TLentHandle() = default;
    ~TLentHandle() { GiveBack(); }
    TLentHandle(const TLentHandle&) = delete;
    TLentHandle& operator=(const TLentHandle&) = delete;

    // Takes the handle given back last for Setup, or a new one; get() stays null when libcurl
    // could not make one.
    void Borrow(const QByteArray& Setup);
    // The handle's options go, its connections stay, for the next exchange of the same setup. Once
    // given back, nothing may use it: the next borrower may already hold it.
    void GiveBack();

    CURL* get() const { return handle_; }

private:
    QByteArray setup_;
    CURL* handle_ = nullptr;
};
