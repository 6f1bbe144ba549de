#pragma once

#include <cstdint>

namespace zyn {

// The head of every record a bridge base hands to CBridgeBase::notify: a
// word whose meaning the base chooses (the application-data stores put the
// object that wrote the item there), then the channel to notify. Bases
// derive their own records from it to carry more.
struct CBridgeNotification
{
    const void* originator = nullptr;
    int64_t channelKey = 0;
};

} // namespace zyn
