#pragma once
// Creates the object caches and takes their expired items back every frame.

#include <algorithm>
#include <memory>
#include <vector>

#include "framework/cache/XCache.h"
#include "framework/core/XManager.h"
#include "framework/log/XLog.h"

namespace Corvel {

class XCacheManager : public XManager {
public:
    void Init() override { m_caches.clear(); }

    template <class T>
    std::shared_ptr<XCache<T>> CreateCache(typename XCache<T>::CloneDelegate clone,
                                           float timeDelta) {
        std::shared_ptr<XCache<T>> cache(new XCache<T>(std::move(clone), timeDelta));
        m_caches.push_back(cache);
        return cache;
    }
    // Tears the cache down whether or not this manager holds it, then stops driving it.
    template <class T>
    void DestroyCache(const std::shared_ptr<XCache<T>>& cache) {
        if (!cache) return;
        cache->OnDestroy();
        auto it =
            std::find(m_caches.begin(), m_caches.end(), std::static_pointer_cast<ICache>(cache));
        if (it == m_caches.end()) {
            XLog::Error("DestoryCache Error. cache not found!");
            return;
        }
        m_caches.erase(it);
    }

    void Update() override;
    void OnDestroy() override;

private:
    std::vector<std::shared_ptr<ICache>> m_caches;
};

}  // namespace Corvel
