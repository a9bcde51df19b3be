#pragma once
// A window inside the view container: it fills the container, only the
// active one is shown, and it is destroyed once the event that closed it
// has been handled.
#include "platform/vcl/Panel.h"

class TViewContainer;
enum class TCloseAction;

class TMDIChild : public TPanel {
public:
    // Made hidden; Show() puts it in the container.
    TMDIChild(TComponent* owner, TViewContainer& container);
    ~TMDIChild() override;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption) { caption_ = caption; }
    // Joins the container as its newest window, which makes it active.
    void Show();
    // Joins the container hidden, behind the active window.
    void ShowBehind();
    bool Active() const;
    // Brings the window to the front, which makes it the active one.
    void BringToFront();
    // Runs OnClose; unless the action is none, the window is hidden and
    // destroyed after the current event.
    void Close();
    bool Closing() const { return closing_; }

    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;

private:
    TViewContainer& container_;
    std::string caption_;
    bool closing_ = false;
};
