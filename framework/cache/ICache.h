#pragma once
// A cache as the cache manager drives it.

namespace Corvel {

class ICache {
public:
    virtual ~ICache() = default;
    // Takes back the items whose lifetime has passed.
    virtual void OnUpdate() = 0;
    // Drops the cache's contents; the cache is not used again afterwards.
    virtual void OnDestroy() = 0;
};

}  // namespace Corvel
