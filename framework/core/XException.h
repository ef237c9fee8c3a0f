#pragma once
// The framework's exceptions. Each carries the text a reader needs to find the fault.

#include <exception>
#include <string>

namespace Corvel {

class XException : public std::exception {
public:
    explicit XException(std::string message) : m_message(std::move(message)) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& Message() const { return m_message; }

private:
    std::string m_message;
};

// A value was read as a type it does not hold (an event argument, a bundle value).
class XInvalidCastException : public XException {
public:
    using XException::XException;
};

// A registry was asked for a key that was never registered.
class XKeyNotFoundException : public XException {
public:
    using XException::XException;
};

// A base operation that a concrete class must override was called.
class XNotImplementedException : public XException {
public:
    using XException::XException;
};

// A condition that must hold did not (ObjectExtension::Assert).
class XAssertException : public XException {
public:
    using XException::XException;
};

}  // namespace Corvel
