#pragma once
// A command message: a name, an optional body and an optional type tag.

#include <string>

#include "framework/core/IMessage.h"
#include "framework/core/XValue.h"

namespace Corvel {

class XMessage : public IMessage {
public:
    explicit XMessage(std::string name) : m_name(std::move(name)) {}
    XMessage(std::string name, XValue body) : m_name(std::move(name)), m_body(std::move(body)) {}
    XMessage(std::string name, XValue body, std::string type)
        : m_name(std::move(name)), m_type(std::move(type)), m_body(std::move(body)) {}

    // Three lines: the name, the body's text ("null" when empty), the type ("null" when empty).
    std::string ToString() const override;
    const std::string& Name() const override { return m_name; }
    const XValue& Body() const { return m_body; }
    void SetBody(XValue body) { m_body = std::move(body); }
    const std::string& Type() const { return m_type; }
    void SetType(std::string type) { m_type = std::move(type); }

private:
    std::string m_name;
    std::string m_type;
    XValue m_body;
};

}  // namespace Corvel
