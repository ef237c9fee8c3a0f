#include "framework/cache/XUpdateManager.h"

#include <algorithm>

namespace Corvel {

void XUpdateManager::Init() {
    XManager::Init();
    m_updates.clear();
}

void XUpdateManager::AddUpdate(IUpdate& update) {
    auto same = [&](const Entry& e) { return e.client == &update; };
    if (std::any_of(m_updates.begin(), m_updates.end(), same)) return;
    auto* object = dynamic_cast<engine::Object*>(&update);
    m_updates.push_back({&update, engine::Ref<engine::Object>(object), object != nullptr});
}

void XUpdateManager::RemoveUpdate(IUpdate& update) {
    auto it = std::find_if(m_updates.begin(), m_updates.end(),
                           [&](const Entry& e) { return e.client == &update; });
    if (it != m_updates.end()) m_updates.erase(it);
}

void XUpdateManager::Update() {
    const std::vector<Entry> snapshot = m_updates;
    for (const Entry& entry : snapshot) {
        if (entry.tracked && !entry.life.IsValid()) continue;
        entry.client->OnUpdate();
    }
}

}  // namespace Corvel
