/*
 * Looks events and commands up by name in separate maps. An event name keeps its handler list
 * between sendings, while a command is built from its stored factory, run once and destroyed
 * before the call returns.
 */
#include "framework/core/XController.h"

namespace Corvel {

// Clearing the model map releases its models, so pointers obtained earlier from GetModel must not
// be used afterwards.
void XController::Init() {
    m_eventMap.clear();
    m_commandMap.clear();
    m_modelMap.clear();
}

void XController::RegisterEvent(const std::string& eventName, const XEventHandler& handler) {
    auto& list = m_eventMap[eventName];
    // A new name starts as a null pointer; fill it here, since RemoveEvent and HandlerCount
    // dereference without checking.
    if (!list) list = XEventHandlerList::Create();
    list->Add(handler);
}

void XController::SendEventValues(const std::string& eventName, const XValues& message) {
    // Held for the whole sending: a handler may remove every event meanwhile.
    std::shared_ptr<XEventHandlerList> list = DictionaryExtension::TryGet(m_eventMap, eventName);
    if (!list) {
        XLog::Warn("Send event fail, because the {0} name not find.", eventName);
        return;
    }
    list->Send(message);
}

void XController::RemoveEvent(const std::string& eventName, const XEventHandler& handler) {
    // An emptied list stays in the map: ContainsEvent remains true, HandlerCount gives 0.
    if (auto it = m_eventMap.find(eventName); it != m_eventMap.end()) it->second->Remove(handler);
}

bool XController::ContainsEvent(const std::string& eventName) const {
    return m_eventMap.contains(eventName);
}

int32_t XController::HandlerCount(const std::string& eventName) const {
    auto it = m_eventMap.find(eventName);
    return it == m_eventMap.end() ? 0 : it->second->Count();
}

void XController::RemoveAllEvent() {
    m_eventMap.clear();
}

void XController::RemoveCommand(const std::string& commandName) {
    DictionaryExtension::TryRemove(m_commandMap, commandName);
}

void XController::SendCommand(const XMessage& message) {
    // This is a copy, so the command may remove its own registration while executing.
    CommandFactory factory = DictionaryExtension::TryGet(m_commandMap, message.Name());
    if (!factory) {
        XLog::Warn("Send command fail. because the {0} not find.", message.Name());
        return;
    }
    std::unique_ptr<XCommand> command = factory();
    command->OnExecute(message);
}

}  // namespace Corvel
