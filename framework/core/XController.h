#pragma once
// The controller: named events (dispatched at once, in registration order), models
// fetched by type, and commands instantiated per message.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Format.h"
#include "engine/core/TypeName.h"
#include "framework/core/DictionaryExtension.h"
#include "framework/core/IController.h"
#include "framework/core/XCommand.h"
#include "framework/core/XEventHandlerList.h"
#include "framework/core/XException.h"
#include "framework/core/XMessage.h"
#include "framework/core/XModel.h"
#include "framework/core/XObject.h"
#include "framework/log/XLog.h"

namespace Corvel {

class XController : public IController {
public:
    // Creates the empty event, command and model maps.
    void Init();

    // --- events
    void RegisterEvent(const std::string& eventName, const XEventHandler& handler);
    // Calls every handler of the name now, on this call stack; an unknown name logs a
    // warning and does nothing.
    template <class... Args>
    void SendEvent(const std::string& eventName, Args&&... message) {
        SendEventValues(eventName, XValues{XValue(std::forward<Args>(message))...});
    }
    void SendEventValues(const std::string& eventName, const XValues& message);
    void RemoveEvent(const std::string& eventName, const XEventHandler& handler);
    // True once the name was registered, even when its handlers were all removed.
    bool ContainsEvent(const std::string& eventName) const;
    // The handlers the name holds now, those of destroyed targets included (they are
    // skipped, not dropped): what a component that goes must have taken out.
    int32_t HandlerCount(const std::string& eventName) const;
    void RemoveAllEvent();

    // --- models
    // Creates T, runs its Init and only then stores it under T's simple class name.
    template <class T>
    void RegisterModel() {
        static_assert(std::is_base_of_v<XModel, T>);
        const std::string& key = engine::TypeName<T>();
        XLog::Info("model name : {0}", key);
        if (m_modelMap.contains(key)) {
            XLog::Warn("Register Model Fail.because the {0} has exists.", key);
            return;
        }
        std::shared_ptr<XModel> model(new T());
        model->Init();
        m_modelMap.emplace(key, std::move(model));
    }
    // The registered model; XKeyNotFoundException when T was never registered.
    template <class T>
    T* GetModel() const {
        const std::string& key = engine::TypeName<T>();
        auto it = m_modelMap.find(key);
        if (it == m_modelMap.end()) {
            throw XKeyNotFoundException(engine::Format(
                "The given key '{0}' was not present in the dictionary. Register the model "
                "with RegisterModel<{0}>() before reading it.",
                key));
        }
        return dynamic_cast<T*>(it->second.get());
    }

    // --- commands
    // The first class registered under a name stays.
    template <class T>
    void RegisterCommand(const std::string& commandName) {
        static_assert(std::is_base_of_v<XCommand, T>);
        DictionaryExtension::TryAdd(m_commandMap, commandName, CommandFactory([] {
                                        return std::unique_ptr<XCommand>(new T());
                                    }));
    }
    void RemoveCommand(const std::string& commandName);
    void SendCommand(const XMessage& message);
    // The arguments, as one array, become the body of the message.
    template <class... Args>
    void SendCommand(const std::string& commandName, Args&&... body) {
        SendCommand(XMessage(commandName, XValue(XValues{XValue(std::forward<Args>(body))...})));
    }

private:
    using CommandFactory = std::function<std::unique_ptr<XCommand>()>;

    std::map<std::string, std::shared_ptr<XEventHandlerList>> m_eventMap;
    std::map<std::string, CommandFactory> m_commandMap;
    std::map<std::string, std::shared_ptr<XModel>> m_modelMap;
};

}  // namespace Corvel
