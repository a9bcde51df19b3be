#pragma once
// The Internet options of Vornix, a program of its own: the home page, what
// a start after a clean close opens (「起動時」), the Favorites folder's
// location, and clearing the web data that every browser of Vornix shares. Settings go to the registry stand-in (see
// platform/store/Registry.h); the browser reads them afresh where it uses them.
//
// Tests reach the widgets by name: the entries "home-page" and
// "favorites-folder", the radio buttons "startup-last-tabs" and
// "startup-start-page", the button "browse", the check buttons "fetch-icons", "cookies",
// "cache" and "history", the buttons "clear", "ok", "cancel" and "apply",
// the label "clear-status", the list "search-service" (the listed services'
// names, then 「カスタム」), the entry "search-address" and the list
// "search-encoding" (UTF-8, Shift_JIS), the radio buttons
// "download-start-window" and "download-start-notice", the spin buttons
// "memory-limit" (MiB) and "memory-check-interval" (seconds), the list
// "unblocked-sites" (the sites content blocking is off on, a row each) and
// the button "block-again".
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/frame.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>
#include <gtkmm/listbox.h>
#include <gtkmm/radiobutton.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinbutton.h>
#include <gtkmm/window.h>
#include <memory>
#include <string>
#include <vector>

#include "app/StartUp.h"
#include "browsing/DownloadsWindow.h"
#include "browsing/ProxySetting.h"
#include "browsing/SearchService.h"
#include "platform/web/WebContext.h"


class OptionsWindow : public Gtk::Window {
public:
    OptionsWindow();
    ~OptionsWindow() override;

    // Writes what the user changed; false, with the reason told in a message
    // box, when nothing could be written: a Favorites folder that is not
    // there, a registry file that cannot be read (it is never written over)
    // or a failed write.
    bool Apply();
    // Clears what is checked (Clearables(): what is asked of first only when
    // the user agrees); the status label says what was cleared.
    void Clear();
    // True while a clearing runs.
    bool Clearing() const { return clearing_; }

private:
    void Load();
    void Browse();
    void ShowSearchService(const TSearchService& service);
    // The service as chosen in the window; false, with the reason told,
    // when a custom address cannot be used.
    bool ChosenSearchService(TSearchService& service);
    void ShowProxySetting(const TProxySetting& setting);
    // The proxy as set in the window; false, with the reason told, when a
    // manual one names no proxy or one that cannot be.
    bool ChosenProxySetting(TProxySetting& setting);
    void Tell(const std::string& text);
    // Lists the sites content blocking is off on, as the browser keeps them.
    void ShowUnblockedSites();
    // Blocking again on the chosen site, at once, as the browser's command does.
    void BlockAgain();

    Gtk::Box box_{Gtk::ORIENTATION_VERTICAL, 8};
    Gtk::Notebook pages_;
    // The general page outgrows a laptop's screen: it scrolls, so that the
    // buttons below it stay on the screen.
    Gtk::ScrolledWindow generalScroll_;
    Gtk::Box general_{Gtk::ORIENTATION_VERTICAL, 8};
    Gtk::Box connection_{Gtk::ORIENTATION_VERTICAL, 8};
    Gtk::Box privacy_{Gtk::ORIENTATION_VERTICAL, 8};
    Gtk::Frame proxyFrame_{"プロキシ サーバー"};
    Gtk::Box proxyBox_{Gtk::ORIENTATION_VERTICAL, 4};
    Gtk::RadioButton proxyNone_{"プロキシを使わない(_N)", true};
    Gtk::RadioButton proxyDesktop_{"デスクトップの設定を使う(_D)", true};
    Gtk::RadioButton proxyManual_{"手動で設定する(_M)", true};
    Gtk::Grid proxyGrid_;
    Gtk::Entry proxyHttp_, proxyHttps_, proxySocks_, proxyDirect_;
    Gtk::Frame homeFrame_{"ホーム ページ"};
    Gtk::Box homeBox_{Gtk::ORIENTATION_VERTICAL, 4};
    Gtk::Entry home_;
    Gtk::Label homeNote_{"空欄にすると、Vornix のスタート ページを開きます。"};
    Gtk::Frame startUpFrame_{"起動時"};
    Gtk::Box startUpBox_{Gtk::ORIENTATION_VERTICAL, 4};
    Gtk::RadioButton lastTabs_{"前回開いていたタブを開く(_L)", true};
    Gtk::RadioButton startPage_{"スタートページを開く(_S)", true};
    Gtk::Frame favoritesFrame_{"お気に入り フォルダ"};
    Gtk::Box favoritesBox_{Gtk::ORIENTATION_HORIZONTAL, 4};
    Gtk::Entry favorites_;
    Gtk::Button browse_{"参照(_B)...", true};
    Gtk::Box favoritesColumn_{Gtk::ORIENTATION_VERTICAL, 4};
    Gtk::CheckButton fetchIcons_{"お気に入りが指定するアイコンを Web から取得する(_F)", true};
    Gtk::Frame searchFrame_{"検索サービス"};
    Gtk::Box searchBox_{Gtk::ORIENTATION_VERTICAL, 4};
    Gtk::ComboBoxText searchService_;
    Gtk::Box customBox_{Gtk::ORIENTATION_HORIZONTAL, 4};
    Gtk::Entry searchAddress_;
    Gtk::ComboBoxText searchEncoding_;
    Gtk::Label searchNote_{"カスタムのアドレスでは、検索する言葉の入る所に %s と書きます。"};
    Gtk::Frame downloadFrame_{"ダウンロードの開始時"};
    Gtk::Box downloadBox_{Gtk::ORIENTATION_VERTICAL, 4};
    Gtk::RadioButton downloadWindow_{"ダウンロード ウィンドウを表示する(_W)", true};
    Gtk::RadioButton downloadNotice_{"短い通知だけを表示する(_N)", true};
    Gtk::Frame memoryFrame_{"ページのメモリ"};
    Gtk::Box memoryBox_{Gtk::ORIENTATION_VERTICAL, 4};
    Gtk::Box memoryRow_{Gtk::ORIENTATION_HORIZONTAL, 4};
    Gtk::Label memoryLimitLabel_{"上限 (MB):"};
    Gtk::SpinButton memoryLimit_;
    Gtk::Label memoryIntervalLabel_{"確かめる間隔 (秒):"};
    Gtk::SpinButton memoryInterval_;
    Gtk::Label memoryNote_{"ページのプロセスが上限を超えると、そのページを終了します。次回の起動から有効になります。"};
    Gtk::Frame unblockedFrame_{"広告をブロックしないサイト"};
    Gtk::Box unblockedBox_{Gtk::ORIENTATION_HORIZONTAL, 4};
    Gtk::ListBox unblocked_;
    Gtk::Button blockAgain_{"ブロックに戻す(_U)", true};
    Gtk::CheckButton developerTools_{"ページのメニューに開発者ツール (要素の調査) を出す(_V)", true};
    Gtk::Frame dataFrame_{"閲覧の履歴の削除"};
    Gtk::Box dataBox_{Gtk::ORIENTATION_VERTICAL, 4};
    // One check box for each of Clearables(), in its order.
    std::vector<std::unique_ptr<Gtk::CheckButton>> clearChecks_;
    Gtk::Label dataNote_;
    Gtk::Box clearBox_{Gtk::ORIENTATION_HORIZONTAL, 8};
    Gtk::Button clear_{"削除(_D)", true};
    Gtk::Label clearStatus_;
    Gtk::Box buttons_{Gtk::ORIENTATION_HORIZONTAL, 6};
    Gtk::Button ok_{"OK"};
    Gtk::Button cancel_{"キャンセル"};
    Gtk::Button apply_{"適用(_A)", true};

    // The values as read, so that only what the user changed is written.
    std::string loadedHome_;
    TStartUp loadedStartUp_ = TStartUp::LastTabs;
    std::string loadedFavorites_;
    bool loadedFetchIcons_ = true;
    TSearchService loadedSearch_;
    bool loadedDeveloperTools_ = false;
    TDownloadStart loadedDownloadStart_ = TDownloadStart::Window;
    TProxySetting loadedProxy_;
    WebMemoryLimits loadedMemory_;  // as shown: the default limit in MiB when none is kept
    bool clearing_ = false;
    // Gone with the window: a clearing that ends later finds no window.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The window's title, also the title of its message boxes.
inline constexpr const char* kOptionsTitle = "インターネット オプション";
