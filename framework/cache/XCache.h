#pragma once
// A pool of components handed out for a fixed lifetime and taken back by themselves.
//
// Items are handed out active; the first update strictly more than the lifetime after an
// item's hand-out deactivates it and keeps it for reuse. Lifetimes run on real time, so
// they pass even while the game clock is slowed or paused. Items are never destroyed by
// the cache; one destroyed by someone else is dropped from it.

#include <deque>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/core/TypeName.h"
#include "framework/cache/ICache.h"
#include "framework/core/ObjectExtension.h"

namespace Corvel {

class XCacheManager;

template <class T>
struct XCacheData {
    engine::Ref<T> Data;
    // Real time since start-up, in seconds, at the hand-out.
    float TimeStemp = 0.0f;
};

template <class T>
class XCache : public ICache {
public:
    // Makes a new scene object that carries a T.
    using CloneDelegate = std::function<engine::GameObject*()>;

    // An active item, valid for the cache's lifetime: the oldest pooled one, or a new clone.
    T* GetItem();
    void OnUpdate() override;
    void OnDestroy() override;

private:
    friend class XCacheManager;
    XCache(CloneDelegate clone, float timeDelta)
        : m_clone(std::move(clone)), m_timeDelta(timeDelta) {}

    void AddActiveItem(T& item);
    static float Now() {
        return static_cast<float>(engine::Time::Current().RealtimeSinceStartup());
    }

    CloneDelegate m_clone;
    std::deque<XCacheData<T>> m_activeQuene;
    std::deque<engine::Ref<T>> m_inactiveQuene;
    float m_timeDelta;
    bool m_destroyed = false;
};

template <class T>
T* XCache<T>::GetItem() {
    ObjectExtension::Assert(this, !m_destroyed,
                            "XCache<{0}> used after it was destroyed: take a new cache from "
                            "CreateCache instead.",
                            engine::TypeName<T>());
    T* item = nullptr;
    while (!item && !m_inactiveQuene.empty()) {
        item = m_inactiveQuene.front().Get();
        m_inactiveQuene.pop_front();
    }
    if (!item) {
        engine::GameObject* clone = m_clone ? m_clone() : nullptr;
        item = clone ? clone->GetComponent<T>() : nullptr;
        ObjectExtension::Assert(this, item != nullptr,
                                "XCache<{0}> clone gave no {0}: the clone function must return "
                                "a scene object that carries one.",
                                engine::TypeName<T>());
    }
    AddActiveItem(*item);
    return item;
}

template <class T>
void XCache<T>::AddActiveItem(T& item) {
    m_activeQuene.push_back(XCacheData<T>{engine::Ref<T>(&item), Now()});
    item.GetGameObject().SetActive(true);
}

template <class T>
void XCache<T>::OnUpdate() {
    if (m_destroyed) return;
    const float now = Now();
    while (!m_activeQuene.empty()) {
        const XCacheData<T>& head = m_activeQuene.front();
        if (!(now - head.TimeStemp > m_timeDelta)) break;
        engine::Ref<T> item = head.Data;
        m_activeQuene.pop_front();
        if (!item) continue;
        item->GetGameObject().SetActive(false);
        m_inactiveQuene.push_back(item);
    }
}

template <class T>
void XCache<T>::OnDestroy() {
    m_clone = nullptr;
    m_activeQuene.clear();
    m_inactiveQuene.clear();
    m_destroyed = true;
}

}  // namespace Corvel
