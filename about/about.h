#pragma once
// The about box: a small white borderless window with the program's icon,
// name, version, copyright and the maker's web site as a link. Created
// hidden at start-up, where its creation opens the first tab on the maker's
// site; shown modally from the main window's menu, it fades in, moves when
// dragged by its background, name or version, and closes with "×" or after
// opening the site from its link or icon.
//
//   name         on screen                                    built in
//   VornixIcon   the program's icon, at the left              BuildLayout
//   ProductName  the program's name                           BuildLayout
//   Version      "バージョン" and the version                  BuildLayout
//   Copyright    the copyright line                           BuildLayout
//   Comments     the maker's site, a link                     BuildLayout
//   Label1       the "×" at the top right                      BuildLayout
//   Timer1       starts the fade-in a moment after a show     BuildLayout
//   FadeTimer    steps the fade-in                            BuildLayout
#include <functional>
#include <string>

#include "about/MakerSite.h"
#include "platform/vcl/FadeIn.h"
#include "platform/vcl/Form.h"
#include "platform/vcl/Image.h"
#include "platform/vcl/Label.h"
#include "platform/vcl/Timer.h"

// The about box's picture of the program's icon, compiled into the program.
inline constexpr const char* kAboutIcon = "/io/github/vornix/Vornix/icons/vornix-32.bmp";

class TAboutBox : public TForm {
public:
    // Opens a page in a new tab of the main window.
    using TOpenTab = std::function<void(const std::string& url)>;
    // Builds the box, hidden, then runs FormCreate, which opens the first
    // tab on `firstPage` (the maker's site unless the program was started
    // with addresses or opened the tabs of its last run) through `openTab`,
    // as the box's link does later; an empty one opens none.
    TAboutBox(TComponent* owner, TOpenTab openTab, std::string firstPage = kMakerSiteURL);
    ~TAboutBox() override;

    TImage* VornixIcon;
    TLabel* ProductName;
    TLabel* Version;
    TLabel* Copyright;
    TLabel* Comments;
    TLabel* Label1;
    TTimer* Timer1;
    // Steps the fade-in once Timer1 has started it: 5, 15, ..., 255.
    TFadeIn* FadeTimer;

    void FormCreate(TObject* Sender);
    void FormShow(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void ProductNameMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void VersionMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void Timer1Timer(TObject* Sender);
    void Label1Click(TObject* Sender);
    void CommentsClick(TObject* Sender);
    void VornixIconClick(TObject* Sender);

private:
    void BuildLayout();
    // A move with the left button held hands the box to the window
    // manager's move loop.
    void DragMove(TShiftState Shift, int X, int Y);
    void OpenMakerSite();
    TOpenTab openTab_;
    std::string firstPage_;
};
