#pragma once
// Base of the plain managers: one lazily created instance per manager type.

#include <memory>

#include "engine/StaticReset.h"

template <class T>
class Singleton {
public:
    virtual ~Singleton() = default;

    /// Creates the instance on first use. The instance is stored before Init runs, so
    /// an Init that reads Instance gets the object under construction.
    static T* Instance() {
        if (!instance_) {
            static bool resetRegistered = false;
            if (!resetRegistered) {
                resetRegistered = true;
                engine::StaticReset::Add([] { instance_.reset(); });
            }
            instance_.reset(new T());
            instance_->Init();
        }
        return instance_.get();
    }

    /// True once the instance exists; does not create it.
    static bool HasInstance() { return instance_ != nullptr; }

    /// Forces the instance (and so its Init) to exist at a chosen moment.
    void StartUp() {}

    /// Forgets the instance, so that the next Instance builds a new one.
    virtual void Release() { instance_.reset(); }
    virtual void Init() {}
    virtual void Dispose() = 0;

protected:
    Singleton() = default;

private:
    static inline std::unique_ptr<T> instance_;
};
