#pragma once
// The navigation controls of the main window: back, forward, refresh and
// home act on the active view at the press of the left button (refresh
// stops a page that is loading, and offers to end one that hangs); the
// address box, the search box and the new-tab command open a new tab (an
// address entered while a blank tab is active loads in it) and give the
// page the focus, and Esc in the address box puts the page's address back.
// The window's controls bind their events to the handlers here; the window
// is reached through its view host.
#include "platform/vcl/Types.h"

class IViewHost;
class TAddressCompletion;
class TEdit;
class TTabList;
class TToolBarItem;

class TNavigation {
public:
    TNavigation(TTabList& tabs, IViewHost& host);

    // The controls it handles, once the window has made them.
    struct Controls {
        TToolBarItem *back, *forward, *renew, *home;
        TEdit *address, *search;
    };
    void SetControls(const Controls& controls);
    // The address box's completion list, once the window has made it, or
    // null when it is gone.
    void SetCompletion(TAddressCompletion* completion) { completion_ = completion; }

    // The active view's back and forward availability, which the back and
    // forward buttons obey.
    bool CanGoBack = false;
    bool CanGoForward = false;

    void BackButtonMouseEnter(TObject* Sender);
    void BackButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void BackButtonMouseLeave(TObject* Sender);
    void ForwardButtonMouseEnter(TObject* Sender);
    void ForwardButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void ForwardButtonMouseLeave(TObject* Sender);
    void RenewButtonMouseEnter(TObject* Sender);
    void RenewButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RenewButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void RenewButtonMouseLeave(TObject* Sender);
    void HomeButtonMouseEnter(TObject* Sender);
    void HomeButtonMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HomeButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void HomeButtonMouseLeave(TObject* Sender);
    void AddressbarKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
    // Opens the address in the box, as Enter there does: in the active tab
    // while that is a blank one, else in a new tab; the page takes the focus.
    void OpenAddress();
    void SearchBarKeyDown(TObject* Sender, unsigned short& Key, TShiftState Shift);
    // The new-tab command: a blank tab.
    void N20Click(TObject* Sender);

private:
    TTabList& tabs_;
    IViewHost& host_;
    Controls c_{};
    TAddressCompletion* completion_ = nullptr;
};
