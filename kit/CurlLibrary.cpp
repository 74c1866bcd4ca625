/*
 * Binds a table of libcurl entry points at run time and hands out one shared pointer to it. The
 * first Library() call runs Load(), which opens the shared library, fills the table and then runs
 * curl's global initialisation. A failure at any of these steps is logged and gives callers null.
 */
#include "CurlLibrary.h"

#include <QLibrary>
#include <QLoggingCategory>

namespace curl {

namespace {

Q_LOGGING_CATEGORY(lcCurl, "stavlin.request.curl")

// The library's ABI version, the one the headers describe.
constexpr int kSoVersion = 4;

// Call is deduced from the table's field, so the untyped address is cast to the signature that
// curl's header declares.
template <typename Call>
bool Resolve(QLibrary& Library, const char* Name, Call& Into)
{
    Into = reinterpret_cast<Call>(Library.resolve(Name));
    if (!Into)
        qCCritical(lcCurl) << "libcurl has no" << Name << "- no request can be sent:" << Library.errorString();
    return Into != nullptr;
}

bool ResolveAll(QLibrary& Library, Calls& Into)
{
    // The chain stops at the first missing symbol, so that one alone is logged and the fields
    // after it stay null.
    return Resolve(Library, "curl_global_init", Into.global_init) && Resolve(Library, "curl_easy_init", Into.easy_init) &&
           Resolve(Library, "curl_easy_setopt", Into.easy_setopt) &&
           Resolve(Library, "curl_easy_perform", Into.easy_perform) &&
           Resolve(Library, "curl_easy_getinfo", Into.easy_getinfo) &&
           Resolve(Library, "curl_easy_cleanup", Into.easy_cleanup) &&
           Resolve(Library, "curl_easy_strerror", Into.easy_strerror) &&
           Resolve(Library, "curl_slist_append", Into.slist_append) &&
           Resolve(Library, "curl_slist_free_all", Into.slist_free_all) && Resolve(Library, "curl_url", Into.url) &&
           Resolve(Library, "curl_url_set", Into.url_set) && Resolve(Library, "curl_url_cleanup", Into.url_cleanup) &&
           Resolve(Library, "curl_easy_duphandle", Into.easy_duphandle) &&
           Resolve(Library, "curl_multi_init", Into.multi_init) &&
           Resolve(Library, "curl_multi_add_handle", Into.multi_add_handle) &&
           Resolve(Library, "curl_multi_remove_handle", Into.multi_remove_handle) &&
           Resolve(Library, "curl_multi_perform", Into.multi_perform) &&
           Resolve(Library, "curl_multi_poll", Into.multi_poll) &&
           Resolve(Library, "curl_multi_info_read", Into.multi_info_read) &&
           Resolve(Library, "curl_multi_cleanup", Into.multi_cleanup);
}

// Never unloaded: handles kept for later requests live until the program ends.
const Calls* Load()
{
    static QLibrary library(QStringLiteral("curl"), kSoVersion);
    if (!library.load()) {
        qCCritical(lcCurl) << "libcurl could not be loaded, so no request can be sent:" << library.errorString();
        return nullptr;
    }
    static Calls calls;
    if (!ResolveAll(library, calls))
        return nullptr;
    // Must follow ResolveAll: both this call and the easy_strerror in its message go through the
    // table.
    if (const CURLcode code = calls.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        qCCritical(lcCurl) << "libcurl could not be initialised, so no request can be sent:" << calls.easy_strerror(code);
        return nullptr;
    }
    return &calls;
}

}  // namespace

const Calls* Library()
{
    // A local static is initialised once even if several threads arrive together. A null is kept
    // as well, so a failed load is not tried again.
    static const Calls* const calls = Load();
    return calls;
}

}  // namespace curl
