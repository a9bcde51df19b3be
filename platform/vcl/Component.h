#pragma once
// Ownership as on the platform the program was designed for: a component
// owns the components created with it as owner and destroys them with itself.
#include <memory>
#include <string>
#include <vector>

#include <sigc++/connection.h>

#include "platform/vcl/Types.h"

class TComponent : public TObject {
public:
    explicit TComponent(TComponent* owner) : owner_(owner) {}
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return owner_; }
    const std::string& Name() const { return name_; }
    // Names must be identifiers, unique among the owner's components
    // without regard to case; a bad name throws the platform's error.
    void SetName(const std::string& name);
    TComponent* FindComponent(const std::string& name) const;

    // Creates a component owned by `owner`; the owner destroys it.
    template <class T, class... Args>
    static T* Create(TComponent* owner, Args&&... args)
    {
        auto made = std::make_unique<T>(owner, std::forward<Args>(args)...);
        T* raw = made.get();
        owner->owned_.push_back(std::move(made));
        return raw;
    }
    // Destroys an owned component now.
    void DestroyComponent(TComponent* component);
    // Has the owner destroy this component once the event now running has
    // been handled, so that the handler running on it may finish.
    void Release();

protected:
    // Destroys every owned component, newest first. Classes whose own
    // members the owned components use call this in their destructor.
    void DestroyComponents();

private:
    TComponent* owner_;
    std::string name_;
    std::vector<std::unique_ptr<TComponent>> owned_;
    sigc::connection release_;  // cut when the component goes first
};
