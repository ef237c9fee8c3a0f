#pragma once
// Base of everything the world can destroy, and the handle that reaches it.
//
// A Ref<T> never dangles: destroying the target empties every handle to it at once,
// even though the memory is freed only at the end of the frame.

#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

class Object;

// Shared between an object and all handles to it; `target` is cleared on destroy.
struct Liveness {
    Object* target = nullptr;
};

class Object {
public:
    Object() : m_life(std::make_shared<Liveness>(Liveness{this})) {}
    virtual ~Object() { m_life->target = nullptr; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // True from Destroy() on; the object may still be in memory until the frame ends.
    bool IsDestroyed() const { return m_life->target == nullptr; }
    const std::shared_ptr<Liveness>& Life() const { return m_life; }

protected:
    void MarkDestroyed() { m_life->target = nullptr; }

private:
    std::shared_ptr<Liveness> m_life;
};

// Thrown when code dereferences an empty or destroyed handle: a bug to fix at the caller.
class MissingReferenceError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : m_ptr(target) {
        if (target) m_life = static_cast<const Object*>(target)->Life();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : m_life(other.LifeBlock()), m_ptr(other.RawUnchecked()) {}

    // The target, or nullptr when there is none or it was destroyed.
    T* Get() const { return (m_life && m_life->target) ? m_ptr : nullptr; }
    // Plain reference test: true only for a handle that was never given a target.
    // A handle to a destroyed object is not null; test it with IsValid() or bool.
    bool IsNull() const { return !m_life; }
    bool IsValid() const { return Get() != nullptr; }
    explicit operator bool() const { return IsValid(); }

    T* operator->() const { return &Checked(); }
    T& operator*() const { return Checked(); }

    template <class U>
    Ref<U> As() const {
        U* cast = dynamic_cast<U*>(Get());
        return cast ? Ref<U>(cast) : Ref<U>();
    }

    void Reset() { m_life.reset(), m_ptr = nullptr; }

    // Identity: two handles are equal when they were made from the same object.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return m_life == other.LifeBlock();
    }
    bool operator==(std::nullptr_t) const { return !IsValid(); }

    const std::shared_ptr<Liveness>& LifeBlock() const { return m_life; }
    T* RawUnchecked() const { return m_ptr; }

private:
    T& Checked() const {
        T* p = Get();
        if (!p) {
            throw MissingReferenceError(IsNull() ? "dereferenced an empty handle"
                                                 : "dereferenced a handle to a destroyed object");
        }
        return *p;
    }

    std::shared_ptr<Liveness> m_life;
    T* m_ptr = nullptr;
};

}  // namespace engine
