#pragma once
// What the views and tabs ask of the window that holds them. The main
// window implements it; the browsing folder never reaches the window
// otherwise, so its tests can run on a fake.
#include <string>

#include "platform/vcl/Types.h"

class THistory;
class TIEWindow;

// A short title is placed by its byte count, by one rule when its view is
// activated and by another when the title changes.
enum class TTitlePlacement { Activation, Change };

class IViewHost {
public:
    virtual ~IViewHost() = default;

    // The address box.
    virtual void ShowAddress(const std::string& url) = 0;
    // What the address box shows for the page at `url`.
    virtual std::string AddressShown(const std::string& url) const = 0;
    // Whether the address box marks the page as not secure (see
    // TWebBrowser::Security).
    virtual void ShowNotSecure(bool notSecure) = 0;
    // The status line.
    virtual void ShowStatus(const std::string& text) = 0;
    // The back and forward availability that the toolbar's buttons obey.
    virtual void SetCanGoBack(bool can) = 0;
    virtual void SetCanGoForward(bool can) = 0;
    // The page title on the toolbar: the title holder gets `text`, placed
    // by `placement`, and the toolbar draws it at once.
    virtual void ShowPageTitle(const std::string& text, TTitlePlacement placement) = 0;
    // Draws the title the holder has again.
    virtual void RedrawPageTitle() = 0;
    // No page is left: empty address, title and status line, no way back
    // or forward.
    virtual void ShowNoPage() = 0;

    // The theme folder the tabs draw from.
    virtual std::string TabThemeDir() const = 0;
    // The colour of a tab's title in the selected or the unselected look.
    virtual TColor TabTitleColor(bool selected) const = 0;
    // Whether a tab shows its site's icon left of its title, and the colour
    // of the mark it shows there while its page loads.
    virtual bool TabShowsSiteIcon() const = 0;
    virtual TColor LoadingMarkColor() const = 0;

    // Asks the user to add the view's page to the favorites.
    virtual void AddToFavorites(TIEWindow* view) = 0;
    // The history the views record their pages in.
    virtual THistory& PageHistory() = 0;
};
