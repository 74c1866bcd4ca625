#pragma once

// For a test that checks what an act did not send: runs what the act left to the event loop
// (posted events, zero-time timers, deferred deletions) and waits until every request it started
// has ended and its reply has been handled, the requests that reply started in turn included.
// Whatever the servers have received by then is all the act sends. A request reaches the server
// on a worker thread, so the event loop alone never proves that none is on its way.
// False when a request still ran after the guard time (a stalled reply the test holds, say).
[[nodiscard]] bool RequestsSettled();
