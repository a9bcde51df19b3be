#pragma once
// The area that holds the views: one view at a time is shown and fills it.
// A view brought to the front becomes active; the others are told they are
// not. When the active view goes, the one active most recently before it
// becomes active.
#include <vector>

#include "platform/Panel.h"

class TMDIChild;

class TViewContainer : public TPanel {
public:
    explicit TViewContainer(TComponent* owner);

    TMDIChild* ActiveChild() const { return stack_.empty() ? nullptr : stack_.back(); }
    // In activation order, the active one last.
    const std::vector<TMDIChild*>& Children() const { return stack_; }

    // Called by the views themselves.
    void Join(TMDIChild* child);
    void Activate(TMDIChild* child);
    void Leave(TMDIChild* child);
    // Forgets every view without activating any: the owner is going.
    void Forget() { stack_.clear(); }

private:
    void ShowOnly(TMDIChild* child);
    std::vector<TMDIChild*> stack_;
};
