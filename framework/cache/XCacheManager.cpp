#include "framework/cache/XCacheManager.h"

namespace Corvel {

void XCacheManager::Update() {
    // By position, re-reading the length: a cache may be created or destroyed meanwhile.
    for (size_t i = 0; i < m_caches.size(); ++i) {
        std::shared_ptr<ICache> cache = m_caches[i];
        cache->OnUpdate();
    }
}

void XCacheManager::OnDestroy() {
    std::vector<std::shared_ptr<ICache>> caches;
    caches.swap(m_caches);
    for (auto& cache : caches) cache->OnDestroy();
}

}  // namespace Corvel
