#include "KeptConnections.h"

#include "CurlLibrary.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Enough for the requests a desktop session runs at once; a burst beyond it closes the
// connections of the caches left over rather than keep them open for nobody.
constexpr std::size_t kMostIdleCaches = 4;

// libcurl's own wait between looks at a transfer when nothing on its sockets wakes it sooner.
constexpr int kLongestPollMs = 1000;

struct IdleCache {
    QByteArray setup;
    CURLM* cache = nullptr;
};

class CachePool {
public:
    CURLM* Take(const QByteArray& Setup)
    {
        {
            const std::lock_guard lock(mutex_);
            // The cache given back last is the likeliest to hold a connection still open.
            const auto found = std::find_if(idle_.rbegin(), idle_.rend(),
                                            [&Setup](const IdleCache& Idle) { return Idle.setup == Setup; });
            if (found != idle_.rend()) {
                CURLM* cache = found->cache;
                idle_.erase(std::next(found).base());
                return cache;
            }
        }
        return curl::multi_init();
    }

    void Put(const QByteArray& Setup, CURLM* Cache)
    {
        std::optional<IdleCache> surplus;
        {
            const std::lock_guard lock(mutex_);
            idle_.push_back({Setup, Cache});
            if (idle_.size() > kMostIdleCaches) {
                surplus = idle_.front();
                idle_.erase(idle_.begin());
            }
        }
        // Closing its connections may wait on the network: never while holding the lock.
        if (surplus)
            curl::multi_cleanup(surplus->cache);
    }

private:
    std::mutex mutex_;
    std::vector<IdleCache> idle_;  // the one given back last at the end
};

// Never destroyed: a program that ends closes its connections with it, and no cache is cleaned
// up after the TLS library has been.
CachePool& Pool()
{
    static CachePool* pool = new CachePool;
    return *pool;
}

// What libcurl says of a failure of its multi interface, in the terms of a transfer's result.
CURLcode TransferCode(CURLMcode Code)
{
    return Code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
}

}  // namespace

void TLentHandle::Borrow(const QByteArray& Setup)
{
    GiveBack();
    CURLM* cache = Pool().Take(Setup);
    if (cache == nullptr)
        return;
    setup_ = Setup;
    cache_ = cache;
    handle_ = curl::easy_init();
    if (handle_ == nullptr)
        Pool().Put(setup_, std::exchange(cache_, nullptr));
}

CURLcode TLentHandle::Perform()
{
    if (const CURLMcode added = curl::multi_add_handle(cache_, handle_); added != CURLM_OK)
        return TransferCode(added);
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        CURLMcode code = curl::multi_poll(cache_, kLongestPollMs);
        if (code == CURLM_OK)
            code = curl::multi_perform(cache_, &running);
        if (code != CURLM_OK) {
            result = TransferCode(code);
            break;
        }
        int left = 0;
        const CURLMsg* message = running == 0 ? curl::multi_info_read(cache_, &left) : nullptr;
        if (message != nullptr && message->msg == CURLMSG_DONE) {
            result = message->data.result;
            break;
        }
    }
    // The connection goes back to the cache, open unless the transfer ended amid it.
    curl::multi_remove_handle(cache_, handle_);
    return result;
}

void TLentHandle::Renew()
{
    CURL* renewed = curl::easy_duphandle(handle_);
    curl::easy_cleanup(std::exchange(handle_, renewed));
    if (handle_ == nullptr)
        GiveBack();
}

void TLentHandle::GiveBack()
{
    if (cache_ == nullptr)
        return;
    if (handle_ != nullptr)
        curl::easy_cleanup(std::exchange(handle_, nullptr));
    Pool().Put(setup_, std::exchange(cache_, nullptr));
}
