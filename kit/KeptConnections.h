#pragma once

#include <QByteArray>

#include <curl/curl.h>

// A libcurl handle for one exchange, run in a connection cache lent by the process's pool: each
// cache (a libcurl multi handle) keeps the connections its exchanges made open for the next
// exchange that borrows it, so a run of requests to one server pays for one TCP connection and one
// TLS handshake, not one a request.
//
// The handle itself is new for every try and cleaned up after it, only the cache is kept: libcurl
// 7.88, which this builds with, keeps a pointer to the last header of a handle's reply past the
// reply, and a later reply on the same handle that opens with a folded header line writes
// through it.
//
// Caches are lent, not one shared by every thread: libcurl 7.88 documents a shared connection
// cache as unsafe between threads that run transfers at once (a known bug), and the workers do run
// at once. A cache is used by one thread at a time, its borrower.
//
// A cache serves one setup only (the caller's Setup: the pinned key, the proxy and the credentials
// a connection is made under), so a connection made under one setup is never reused by a request
// of another, whatever libcurl itself compares before it reuses one.
class TLentHandle {
public:
    TLentHandle() = default;
    ~TLentHandle() { GiveBack(); }
    TLentHandle(const TLentHandle&) = delete;
    TLentHandle& operator=(const TLentHandle&) = delete;

    // A new handle in the cache given back last for Setup, or in a new cache; get() stays null
    // when libcurl could not make one.
    void Borrow(const QByteArray& Setup);
    // The transfer the handle's options describe, to its end, as curl_easy_perform runs it.
    CURLcode Perform();
    // Replaces the handle by a new one with the same options, for another try of the exchange:
    // nothing a try's reply left in the handle reaches the next. get() is null, the cache given
    // back, when libcurl could not make one.
    void Renew();
    // The handle goes, its connections stay in the cache for the next exchange of the same setup.
    // Once given back, nothing may use the handle.
    void GiveBack();

    CURL* get() const { return handle_; }

private:
    QByteArray setup_;
    CURLM* cache_ = nullptr;
    CURL* handle_ = nullptr;
};
