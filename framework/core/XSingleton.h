#pragma once
// One lazily created instance of T. A T whose constructor is not public declares
// `friend class Corvel::XSingleton<T>;`.

#include <memory>

namespace Corvel {

template <class T>
class XSingleton {
public:
    XSingleton() = delete;

    static std::shared_ptr<T> Instance() {
        if (!m_instance) m_instance = std::shared_ptr<T>(new T());
        return m_instance;
    }
    // Always a new instance, replacing the stored one.
    static std::shared_ptr<T> Create() {
        m_instance = std::shared_ptr<T>(new T());
        return m_instance;
    }
    static void SetInstance(std::shared_ptr<T> t) { m_instance = std::move(t); }
    // Forgets the instance; holders of it keep it alive.
    static void Destroy() { m_instance.reset(); }

private:
    static inline std::shared_ptr<T> m_instance;
};

}  // namespace Corvel
