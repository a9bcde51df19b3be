/*
 * Forwards showing, activation and leaving to the container, which knows the active child; closing
 * is settled here through OnClose and then Release.
 */
#include "platform/vcl/MDIChild.h"

#include "platform/vcl/Form.h"
#include "platform/vcl/ViewContainer.h"

TMDIChild::TMDIChild(TComponent* owner, TViewContainer& container) : TPanel(owner), container_(container)
{
    SetVisible(false);
}

TMDIChild::~TMDIChild()
{
    container_.Leave(this);
}

void TMDIChild::Show() { container_.Join(this); }

void TMDIChild::ShowBehind() { container_.Join(this, false); }

bool TMDIChild::Active() const { return container_.ActiveChild() == this; }

void TMDIChild::BringToFront() { container_.Activate(this); }

void TMDIChild::Close()
{
    if (closing_) return;
    TCloseAction action = TCloseAction::caFree;
    if (OnClose) OnClose(this, action);
    // caNone leaves closing_ false, so a later Close asks OnClose again; the other actions all end
    // in Release.
    if (action == TCloseAction::caNone) return;
    closing_ = true;
    // Destroyed after the event that closed it, never during it.
    Release();
}
