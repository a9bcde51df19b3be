/*
 * Keeps the views in one vector ordered by activation, the active one last: activating moves a
 * view to the end, and leaving uncovers the one before it.
 */
#include "platform/ViewContainer.h"

#include <algorithm>

#include "platform/MDIChild.h"

TViewContainer::TViewContainer(TComponent* owner) : TPanel(owner)
{
    // The system's workspace colour, seen when no view is open.
    SetColor(0xABABAB);
}

void TViewContainer::Join(TMDIChild* child)
{
    child->SetAlign(TAlign::alClient);
    child->SetParent(this);
    Activate(child);
}

void TViewContainer::Activate(TMDIChild* child)
{
    TMDIChild* previous = ActiveChild();
    if (previous == child) {
        ShowOnly(child);
        return;
    }
    // Removing first keeps a view from being listed twice: with A, B, C, activating A gives B, C,
    // A.
    stack_.erase(std::remove(stack_.begin(), stack_.end(), child), stack_.end());
    stack_.push_back(child);
    ShowOnly(child);
    // The handlers run after the switch, so ActiveChild() already gives the new view.
    if (previous && previous->OnDeactivate) previous->OnDeactivate(previous);
    if (child->OnActivate) child->OnActivate(child);
}

void TViewContainer::Leave(TMDIChild* child)
{
    // Must be read before the erase, which changes the answer.
    const bool wasActive = ActiveChild() == child;
    stack_.erase(std::remove(stack_.begin(), stack_.end(), child), stack_.end());
    if (wasActive && !stack_.empty()) {
        TMDIChild* next = stack_.back();
        ShowOnly(next);
        if (next->OnActivate) next->OnActivate(next);
    }
}

void TViewContainer::ShowOnly(TMDIChild* child)
{
    for (TMDIChild* c : stack_) c->SetVisible(c == child);
    if (child) BringToFront(child);
}
