#include "KeptConnections.h"

#include "CurlLibrary.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// Enough for the requests a desktop session runs at once; a burst beyond it closes the
// connections of the handles left over rather than keep them open for nobody.
constexpr std::size_t kMostIdleHandles = 4;

struct IdleHandle {
    QByteArray setup;
    CURL* handle = nullptr;
};

class HandlePool {
public:
    CURL* Take(const QByteArray& Setup)
    {
        {
            const std::lock_guard lock(mutex_);
            // The handle given back last is the likeliest to hold a connection still open.
            const auto found = std::find_if(idle_.rbegin(), idle_.rend(),
                                            [&Setup](const IdleHandle& Idle) { return Idle.setup == Setup; });
            if (found != idle_.rend()) {
                CURL* handle = found->handle;
                idle_.erase(std::next(found).base());
                return handle;
            }
        }
        return curl::easy_init();
    }

    void Put(const QByteArray& Setup, CURL* Handle)
    {
        // Nothing of the exchange it served (its buffers, its callbacks' data) outlives it here.
        curl::easy_reset(Handle);
        std::optional<IdleHandle> surplus;
        {
            const std::lock_guard lock(mutex_);
            idle_.push_back({Setup, Handle});
            if (idle_.size() > kMostIdleHandles) {
                surplus = idle_.front();
                idle_.erase(idle_.begin());
            }
        }
        // Closing its connections may wait on the network: never while holding the lock.
        if (surplus)
            curl::easy_cleanup(surplus->handle);
    }

private:
    std::mutex mutex_;
    std::vector<IdleHandle> idle_;  // the one given back last at the end
};

// Never destroyed: a program that ends closes its connections with it, and no handle is cleaned
// up after the TLS library has been.
HandlePool& Pool()
{
    static HandlePool* pool = new HandlePool;
    return *pool;
}

}  // namespace

void TLentHandle::Borrow(const QByteArray& Setup)
{
    GiveBack();
    setup_ = Setup;
    handle_ = Pool().Take(Setup);
}

void TLentHandle::GiveBack()
{
    if (handle_ == nullptr)
        return;
    Pool().Put(setup_, handle_);
    handle_ = nullptr;
}
