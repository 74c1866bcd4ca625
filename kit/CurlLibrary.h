#pragma once

#include <curl/curl.h>

// The libcurl calls of the suite, through the library loaded (and initialised) on the first of them
// rather than at a program's start: libcurl brings a score of shared libraries of its own (TLS,
// SSH, LDAP, Kerberos, IDN), and loading them cost a start more than everything else it loads
// beyond Qt's widgets. The calls that make something (a handle, a URL) give null where the library
// cannot be loaded, as libcurl's own do when they cannot make one, and the reason is logged once;
// the other calls take what those made, so they find it loaded.
namespace curl {

struct Calls {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_perform) easy_perform = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_set) url_set = nullptr;
    decltype(&::curl_url_cleanup) url_cleanup = nullptr;
    decltype(&::curl_easy_duphandle) easy_duphandle = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
};

// Null when the library cannot be loaded or initialised.
const Calls* Library();

inline CURL* easy_init()
{
    const Calls* calls = Library();
    return calls ? calls->easy_init() : nullptr;
}

inline CURLM* multi_init()
{
    const Calls* calls = Library();
    return calls ? calls->multi_init() : nullptr;
}

inline CURLU* url()
{
    const Calls* calls = Library();
    return calls ? calls->url() : nullptr;
}

// Every option takes one value.
template <typename Value>
CURLcode easy_setopt(CURL* Handle, CURLoption Option, Value Argument)
{
    return Library()->easy_setopt(Handle, Option, Argument);
}

template <typename Value>
CURLcode easy_getinfo(CURL* Handle, CURLINFO Info, Value* Into)
{
    return Library()->easy_getinfo(Handle, Info, Into);
}

inline CURLcode easy_perform(CURL* Handle) { return Library()->easy_perform(Handle); }
inline void easy_cleanup(CURL* Handle) { Library()->easy_cleanup(Handle); }
inline const char* easy_strerror(CURLcode Code) { return Library()->easy_strerror(Code); }
inline curl_slist* slist_append(curl_slist* List, const char* Line) { return Library()->slist_append(List, Line); }
inline void slist_free_all(curl_slist* List) { Library()->slist_free_all(List); }
inline CURLUcode url_set(CURLU* Url, CURLUPart Part, const char* Content, unsigned int Flags)
{
    return Library()->url_set(Url, Part, Content, Flags);
}
inline void url_cleanup(CURLU* Url) { Library()->url_cleanup(Url); }
inline CURL* easy_duphandle(CURL* Handle) { return Library()->easy_duphandle(Handle); }
inline CURLMcode multi_add_handle(CURLM* Multi, CURL* Handle) { return Library()->multi_add_handle(Multi, Handle); }
inline CURLMcode multi_remove_handle(CURLM* Multi, CURL* Handle)
{
    return Library()->multi_remove_handle(Multi, Handle);
}
inline CURLMcode multi_perform(CURLM* Multi, int* Running) { return Library()->multi_perform(Multi, Running); }
inline CURLMcode multi_poll(CURLM* Multi, int TimeoutMs)
{
    return Library()->multi_poll(Multi, nullptr, 0, TimeoutMs, nullptr);
}
inline CURLMsg* multi_info_read(CURLM* Multi, int* Left) { return Library()->multi_info_read(Multi, Left); }
inline CURLMcode multi_cleanup(CURLM* Multi) { return Library()->multi_cleanup(Multi); }

}  // namespace curl
