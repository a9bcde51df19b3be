/*
 * Tracks the views in the container and keeps one of them visible. Join and Activate bring a view
 * to the front, and Leave hands that place to whichever view Successor picks.
 */
#include "platform/vcl/ViewContainer.h"

#include <algorithm>

#include <glibmm/exceptionhandler.h>

#include "platform/vcl/MDIChild.h"

TViewContainer::TViewContainer(TComponent* owner) : TPanel(owner)
{
    // The system's workspace colour, seen when no view is open.
    SetColor(0xABABAB);
}

void TViewContainer::Join(TMDIChild* child, bool activate)
{
    child->SetAlign(TAlign::alClient);
    child->SetParent(this);
    children_.push_back(child);
    if (activate) Activate(child);
}

void TViewContainer::Activate(TMDIChild* child)
{
    TMDIChild* previous = active_;
    // active_ changes before either handler runs, so a handler that asks for ActiveChild already
    // gets the new view.
    active_ = child;
    ShowOnly(child);
    // Activating the view that is already active shows it again but raises no events.
    if (previous == child) return;
    if (previous && previous->OnDeactivate) previous->OnDeactivate(previous);
    if (child->OnActivate) child->OnActivate(child);
}

void TViewContainer::Leave(TMDIChild* child)
{
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
    // Successor is asked even when a background view leaves, but its answer counts only if the
    // leaving view was active.
    TMDIChild* next = Successor ? Successor(child) : nullptr;
    if (active_ != child) return;
    active_ = next;
    if (!next) return;
    ShowOnly(next);
    try {
        if (next->OnActivate) next->OnActivate(next);
    } catch (...) {
        // A view leaves from its destructor: what its successor's
        // activation throws goes to the error box, never on.
        Glib::exception_handlers_invoke();
    }
}

void TViewContainer::Forget()
{
    children_.clear();
    active_ = nullptr;
    Successor = nullptr;
}

void TViewContainer::ShowOnly(TMDIChild* child)
{
    for (TMDIChild* c : children_) c->SetVisible(c == child);
    if (child) BringToFront(child);
}
