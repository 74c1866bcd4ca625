#pragma once

#include <QtGlobal>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's own count of the bytes allocated and not yet freed; GCC installs no header
// that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

// The bytes this process's heap holds now. Resident memory is no measure of what a part holds: a
// sanitizer build keeps freed blocks back for a while, so it grows with every byte read, and pages
// reserved but not yet written are not resident at all.
inline qint64 heapBytesInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

// The most the heap grew beyond what it held when this was made, sampled on a thread of its own
// while the calling thread works. A sample can only miss a peak, never make one up.
class HeapPeak {
public:
    HeapPeak()
        : before_(heapBytesInUse())
        , most_(before_)
        , sampler_([this](std::stop_token Stop) {
            while (!Stop.stop_requested()) {
                most_.store(std::max(most_.load(), heapBytesInUse()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        })
    {
    }

    qint64 growth()
    {
        sampler_.request_stop();
        if (sampler_.joinable())
            sampler_.join();
        return most_.load() - before_;
    }

private:
    const qint64 before_;
    std::atomic<qint64> most_;
    std::jthread sampler_;
};
