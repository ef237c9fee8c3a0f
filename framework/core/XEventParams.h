#pragma once
// The positional arguments of one sending, copied from the sender.

#include <cstddef>
#include <utility>

#include "framework/core/XValue.h"

namespace Corvel {

class XEventParams {
public:
    XEventParams() = default;
    explicit XEventParams(XValues params) : m_params(std::move(params)) {}

    // The argument at index, or an empty value past the end.
    const XValue& GetArgv(size_t index) const {
        static const XValue empty;
        return index < m_params.size() ? m_params[index] : empty;
    }
    // The argument as a T: its default when missing, XInvalidCastException when it holds
    // another type (an int is not a bool, nor a bool an int).
    template <class T>
    T GetArgv(size_t index) const {
        return GetArgv(index).As<T>();
    }
    size_t Count() const { return m_params.size(); }

private:
    XValues m_params;
};

}  // namespace Corvel
