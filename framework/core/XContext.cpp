/*
 * Builds view requests through private setters, so callers holding a finished context can only
 * read it.
 */
#include "framework/core/XContext.h"

#include "engine/core/Format.h"

namespace Corvel {

std::shared_ptr<XContext> XContext::Create(std::string name) {
    std::shared_ptr<XContext> context(new XContext());
    context->SetName(std::move(name));
    return context;
}

std::shared_ptr<XContext> XContext::Create(std::string name, std::shared_ptr<XBundle> bundle) {
    // Delegates the naming, then attaches the bundle, which is shared with the caller and not
    // copied.
    auto context = Create(std::move(name));
    context->SetBundle(std::move(bundle));
    return context;
}

std::string XContext::ToString() const {
    return engine::Format("Context {0}", m_name);
}

}  // namespace Corvel
