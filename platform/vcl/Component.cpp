/*
 * Keeps a tree of components in which each owner holds its children in creation order. Names are
 * checked through the owner's list, and deferred destruction returns to the owner from an idle
 * callback, so it needs a running main loop.
 */
#include "platform/vcl/Component.h"

#include <algorithm>
#include <cctype>

#include <glibmm/main.h>

#include "platform/base/Error.h"

namespace {
// ASCII only, whatever the locale says of other bytes.
bool IsIdentifierChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsIdentifier(const std::string& s)
{
    if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
    return std::all_of(s.begin(), s.end(), IsIdentifierChar);
}

bool SameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}
}  // namespace

TComponent::~TComponent()
{
    // A pending idle callback holds a bare pointer to this object.
    release_.disconnect();
    DestroyComponents();
}

void TComponent::Release()
{
    if (release_.connected()) return;
    release_ = Glib::signal_idle().connect([this] {
        // This deletes the object, so nothing after it may use a member; false ends the idle
        // source.
        owner_->DestroyComponent(this);
        return false;
    });
}

void TComponent::DestroyComponents()
{
    // Newest first, as their creation may depend on older siblings.
    while (!owned_.empty()) owned_.pop_back();
}

void TComponent::SetName(const std::string& name)
{
    if (!IsIdentifier(name)) throw Exception(PlatformMessages::InvalidComponentName(name));
    if (owner_) {
        TComponent* other = owner_->FindComponent(name);
        // A component may match itself, so edit1 can become Edit1.
        if (other && other != this) throw Exception(PlatformMessages::DuplicateComponentName(name));
    }
    name_ = name;
}

TComponent* TComponent::FindComponent(const std::string& name) const
{
    for (const auto& c : owned_)
        if (!c->name_.empty() && SameText(c->name_, name)) return c.get();
    return nullptr;
}

void TComponent::DestroyComponent(TComponent* component)
{
    auto it = std::find_if(owned_.begin(), owned_.end(), [&](const auto& c) { return c.get() == component; });
    if (it == owned_.end()) return;
    // Held until return, so the destructor runs after the list has dropped the entry.
    auto doomed = std::move(*it);
    owned_.erase(it);
}
