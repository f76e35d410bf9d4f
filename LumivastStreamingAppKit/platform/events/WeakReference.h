#pragma once

#include <memory>

namespace lumivast::platform {

template <class T>
class WeaklyReferenced;

// A reference that does not keep its object alive and reads as empty once the object is
// destroyed, whoever owns it (a Qt parent, a shared_ptr, a member). Taken from a
// WeaklyReferenced base; a default-made reference is empty.
template <class T>
class WeakReference {
public:
    WeakReference() = default;

    // The object, or nullptr when it is gone.
    T* get() const
    {
        const std::shared_ptr<T* const> anchor = m_anchor.lock();
        return anchor ? *anchor : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }

    // Same object while it lives; two empty references are equal.
    friend bool operator==(const WeakReference& a, const WeakReference& b) { return a.get() == b.get(); }

private:
    friend class WeaklyReferenced<T>;
    explicit WeakReference(std::weak_ptr<T* const> anchor) : m_anchor(std::move(anchor)) {}
    std::weak_ptr<T* const> m_anchor;
};

// Base of interfaces whose implementations are held weakly by the services they serve: a
// QWidget and a plain object alike can then be referred to without owning them. The
// reference empties when this base is destroyed, that is after the derived class's own
// destructor has run: a widget lists QWidget as its first base, so that the reference is
// empty before the widget's children go. A copy is another object with its own anchor.
// One thread at a time.
template <class T>
class WeaklyReferenced {
public:
    WeakReference<T> weakReference() const
    {
        // Made on first use, when the derived object is complete.
        if (!m_anchor)
            m_anchor = std::make_shared<T* const>(static_cast<T*>(const_cast<WeaklyReferenced*>(this)));
        return WeakReference<T>(m_anchor);
    }

protected:
    WeaklyReferenced() = default;
    WeaklyReferenced(const WeaklyReferenced&) {}
    WeaklyReferenced& operator=(const WeaklyReferenced&) { return *this; }
    ~WeaklyReferenced() = default;

private:
    mutable std::shared_ptr<T* const> m_anchor;
};

} // namespace lumivast::platform
