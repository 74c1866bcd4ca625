/*
 * Keeps one search callback for the whole process, empty until the first registration and
 * overwritten by the next.
 */
#include "MDTRecordSearch.h"

namespace {

TKWMDTRecordSearch& Registered()
{
    static TKWMDTRecordSearch search;
    return search;
}

}  // namespace

void RegisterMDTRecordSearch(TKWMDTRecordSearch Search)
{
    Registered() = std::move(Search);
}

const TKWMDTRecordSearch* MDTRecordSearch()
{
    return Registered() ? &Registered() : nullptr;
}
