#pragma once
// A request to show a view: the view's name and an optional bundle of arguments.
// A context does not change after it is created.

#include <memory>
#include <string>

#include "framework/core/IMessage.h"
#include "framework/core/XBundle.h"

namespace Corvel {

class XContext : public IMessage {
public:
    static std::shared_ptr<XContext> Create(std::string name);
    static std::shared_ptr<XContext> Create(std::string name, std::shared_ptr<XBundle> bundle);

    // "Context {0}" with the name.
    std::string ToString() const override;
    const std::string& Name() const override { return m_name; }
    // nullptr when the context was made without one.
    const std::shared_ptr<XBundle>& Bundle() const { return m_bundle; }

private:
    XContext() = default;
    void SetName(std::string name) { m_name = std::move(name); }
    void SetBundle(std::shared_ptr<XBundle> bundle) { m_bundle = std::move(bundle); }

    std::shared_ptr<XBundle> m_bundle;
    std::string m_name;
};

}  // namespace Corvel
