// The command menu's content blocking items, at the end of the settings
// submenu.
#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "browsing/ContentBlocking.h"

// Appends its rows to N2, so BuildMenu calls it after its own table has created that submenu.
void TMainForm::BuildContentBlockingMenu()
{
    const struct {
        TMenuItem** field;
        const char* name;
        const char* caption;
        void (TMainForm::*click)(TObject*);
    } items[] = {
        {nullptr, "N31", "-", nullptr},
        {&A1, "A1", "広告をブロック(&A)", &TMainForm::A1Click},
        {&N30, "N30", "このサイトではブロックしない", &TMainForm::N30Click},
    };
    for (const auto& it : items) {
        TMenuItem* item = Create<TMenuItem>(this, it.caption);
        item->SetName(it.name);
        // A null field marks the separator: it gets no check box and no handler, and its null
        // `click` is never called.
        if (it.field) {
            item->SetCheckable(true);
            item->OnClick = [this, click = it.click](TObject* s) { (this->*click)(s); };
            *it.field = item;
        }
        N2->Add(item);
    }
    ShowContentBlockingChecks();
}

// Works the checks out afresh from TContentBlocking and the active tab's address, so it has to run
// again after either changes. Without an active tab the site is empty, and N30 ends up disabled
// and unchecked.
void TMainForm::ShowContentBlockingChecks()
{
    const bool enabled = TContentBlocking::Enabled();
    TIEWindow* view = ActiveView();
    const std::string site = view ? TContentBlocking::SiteOf(view->WebBrowser1.LocationURL()) : "";
    // Our own page in place of a blocked one is under that page's address,
    // whose site may be unblocked from there.
    A1->SetChecked(enabled);
    N30->SetEnabled(enabled && !site.empty());
    N30->SetChecked(!site.empty() && TContentBlocking::SiteUnblocked(site));
}

void TMainForm::A1Click(TObject*)
{
    // The setting changes before the checks are read and the page is loaded again, or both would
    // still go by the old one.
    TContentBlocking::SetEnabled(!TContentBlocking::Enabled());
    ShowContentBlockingChecks();
    if (TIEWindow* view = ActiveView()) view->WebBrowser1.Refresh();
}

void TMainForm::N30Click(TObject*)
{
    TIEWindow* view = ActiveView();
    if (!view) return;
    const std::string site = TContentBlocking::SiteOf(view->WebBrowser1.LocationURL());
    TContentBlocking::SetSiteUnblocked(site, !TContentBlocking::SiteUnblocked(site));
    ShowContentBlockingChecks();
    view->WebBrowser1.Refresh();
}
