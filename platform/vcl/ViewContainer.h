#pragma once
// The area that holds the views: one view at a time is shown and fills it.
// A view brought to the front becomes active; the one active before is told
// it is not. Which view becomes active when the active one goes is its
// owner's choice (Successor); an error of that activation is reported in
// the error box and never thrown, as views leave from their destructors.
#include <functional>
#include <vector>

#include "platform/vcl/Panel.h"

class TMDIChild;

class TViewContainer : public TPanel {
public:
    explicit TViewContainer(TComponent* owner);

    TMDIChild* ActiveChild() const { return active_; }
    // In the order they joined.
    const std::vector<TMDIChild*>& Children() const { return children_; }

    // Told of every view that leaves; when the active one leaves, the view
    // it names (or none) becomes active.
    std::function<TMDIChild*(TMDIChild* leaving)> Successor;

    // Called by the views themselves. A view that joins becomes the active
    // one, unless it joins behind (not `activate`).
    void Join(TMDIChild* child, bool activate = true);
    void Activate(TMDIChild* child);
    void Leave(TMDIChild* child);
    // Forgets every view without activating any: the owner is going.
    void Forget();

private:
    void ShowOnly(TMDIChild* child);
    std::vector<TMDIChild*> children_;
    TMDIChild* active_ = nullptr;
};
