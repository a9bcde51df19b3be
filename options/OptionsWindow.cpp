/*
 * Builds the Internet options window and carries settings between its widgets and the place they
 * are stored. Load puts the stored settings into the widgets and keeps copies of them in the
 * loaded members; Apply reads the widgets back, checks them and writes just the settings that
 * differ from those copies. The search service and the proxy have a pair of methods each, one to
 * show a setting and one to read and check what was chosen. Clearing data and blocking a site
 * again stand outside this cycle and take effect at once, without Apply.
 */
#include "options/OptionsWindow.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <gtkmm/filechooserdialog.h>

#include "app/DeveloperTools.h"
#include "app/ProgramNames.h"
#include "options/Clearables.h"
#include "browsing/ContentBlocking.h"
#include "browsing/MemorySetting.h"
#include "platform/base/Error.h"
#include "platform/store/Registry.h"
#include "platform/store/ShortcutIcons.h"
#include "platform/vcl/Application.h"
#include "platform/web/WebBrowser.h"

namespace fs = std::filesystem;

namespace {

// The tallest the general page stands before it scrolls: the whole window
// then fits a screen 768 pixels high, under a panel and a title bar.
constexpr int kGeneralPageHeight = 520;

constexpr const char* kDataNote =
    "保存されているデータはすぐに削除されます。実行中の Vornix がすでに読み込んだ Cookie や"
    "キャッシュは、Vornix を終了するまで使われます。";

// A registry file that is there but cannot be read would be written over
// as if it were empty, and every other setting in it lost.
bool RegistryUnreadable()
{
    const std::string file = UserRegistryFile();
    struct stat st {};
    // With no file there is nothing to lose, and a write may create it. Another failure, such as a
    // directory on the way that may not be searched, counts as unreadable.
    if (stat(file.c_str(), &st) != 0) return errno != ENOENT;
    // Opening is the real test of the read permission. O_NONBLOCK keeps the window from hanging if
    // the path names a FIFO without a writer.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    close(fd);
    // A directory can be opened for reading too, so a successful open does not prove that this is
    // a regular file.
    return !S_ISREG(st.st_mode);
}

// An absolute path without "." and ".." parts and without a trailing "/".
std::string FolderPath(const std::string& typed)
{
    // Works on the text alone, without asking the disk or resolving links: "/home/u/a/../Links/"
    // becomes "/home/u/Links/", and the loop below takes off the last slash. The root "/" keeps
    // its slash, and an empty text stays empty, so a folder that was never set does not look
    // changed to Apply.
    std::string path = fs::path(typed).lexically_normal().string();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

void WriteValue(const char* key, const char* name, const std::string& value)
{
    TRegistry registry;
    registry.OpenKey(key, true);
    registry.WriteString(name, value);
}

// A frame of radio buttons, one choice of them, named for the tests.
void PackChoice(Gtk::Frame& frame, Gtk::Box& box,
                std::initializer_list<std::pair<Gtk::RadioButton*, const char*>> choices)
{
    box.set_border_width(6);
    for (const auto& [button, name] : choices) {
        button->set_name(name);
        // The first button leads the group and the others join it, so that choosing one releases
        // the rest. It must not join itself.
        if (button != choices.begin()->first) button->join_group(*choices.begin()->first);
        box.pack_start(*button, Gtk::PACK_SHRINK);
    }
    frame.add(box);
}

}  // namespace

// Names, fills and packs the widgets page by page, then connects the buttons, and calls Load last:
// Load selects rows and sets numbers, which needs the lists filled and the ranges set.
OptionsWindow::OptionsWindow()
{
    set_title(kOptionsTitle);
    set_border_width(10);
    set_default_size(440, -1);
    add(box_);

    home_.set_name("home-page");
    homeNote_.set_xalign(0);
    homeBox_.set_border_width(6);
    homeBox_.pack_start(home_, Gtk::PACK_SHRINK);
    homeBox_.pack_start(homeNote_, Gtk::PACK_SHRINK);
    homeFrame_.add(homeBox_);

    PackChoice(startUpFrame_, startUpBox_, {{&lastTabs_, "startup-last-tabs"}, {&startPage_, "startup-start-page"}});

    favorites_.set_name("favorites-folder");
    browse_.set_name("browse");
    fetchIcons_.set_name("fetch-icons");
    favoritesBox_.pack_start(favorites_, Gtk::PACK_EXPAND_WIDGET);
    favoritesBox_.pack_start(browse_, Gtk::PACK_SHRINK);
    favoritesColumn_.set_border_width(6);
    favoritesColumn_.pack_start(favoritesBox_, Gtk::PACK_SHRINK);
    favoritesColumn_.pack_start(fetchIcons_, Gtk::PACK_SHRINK);
    favoritesFrame_.add(favoritesColumn_);

    searchService_.set_name("search-service");
    // The rows stand in the order of SearchServices(), so a row number is also an index into it.
    // ShowSearchService and ChosenSearchService both count on this.
    for (const TSearchService& service : SearchServices()) searchService_.append(service.name);
    // The custom row comes after the listed services, which makes its number equal to their count.
    // Appending another row before it would break the tests for "custom" elsewhere.
    searchService_.append("カスタム");
    searchAddress_.set_name("search-address");
    searchAddress_.set_placeholder_text("https://search.example/?q=%s");
    searchEncoding_.set_name("search-encoding");
    for (const char* encoding : {kUtf8, kShiftJis}) searchEncoding_.append(encoding);
    customBox_.pack_start(searchAddress_, Gtk::PACK_EXPAND_WIDGET);
    customBox_.pack_start(searchEncoding_, Gtk::PACK_SHRINK);
    searchNote_.set_xalign(0);
    searchNote_.set_line_wrap(true);
    searchBox_.set_border_width(6);
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&searchService_, &customBox_, &searchNote_})
        searchBox_.pack_start(*w, Gtk::PACK_SHRINK);
    searchFrame_.add(searchBox_);
    searchService_.signal_changed().connect([this] {
        // The address and the encoding can be edited only while the custom row is chosen, the one
        // whose number is SearchServices().size().
        customBox_.set_sensitive(searchService_.get_active_row_number() == static_cast<int>(SearchServices().size()));
    });

    PackChoice(downloadFrame_, downloadBox_,
               {{&downloadWindow_, "download-start-window"}, {&downloadNotice_, "download-start-notice"}});
    memoryLimit_.set_name("memory-limit");
    // From 64 to 1048576 MiB. With the interval's range of 1 to 3600 this keeps both values
    // positive, so Apply can cast them to unsigned.
    memoryLimit_.set_range(64, 1 << 20);
    memoryLimit_.set_increments(64, 512);
    memoryInterval_.set_name("memory-check-interval");
    memoryInterval_.set_range(1, 3600);
    memoryInterval_.set_increments(1, 10);
    memoryRow_.pack_start(memoryLimitLabel_, Gtk::PACK_SHRINK);
    memoryRow_.pack_start(memoryLimit_, Gtk::PACK_SHRINK);
    memoryRow_.pack_start(memoryIntervalLabel_, Gtk::PACK_SHRINK);
    memoryRow_.pack_start(memoryInterval_, Gtk::PACK_SHRINK);
    memoryNote_.set_xalign(0);
    memoryNote_.set_line_wrap(true);
    memoryNote_.set_max_width_chars(50);
    memoryBox_.set_border_width(6);
    memoryBox_.pack_start(memoryRow_, Gtk::PACK_SHRINK);
    memoryBox_.pack_start(memoryNote_, Gtk::PACK_SHRINK);
    memoryFrame_.add(memoryBox_);

    // Beside the pages' memory, on its row: both are about the pages' own
    // workings, and the window is as tall as a small screen already.
    developerTools_.set_name("developer-tools");
    memoryRow_.pack_start(developerTools_, Gtk::PACK_SHRINK);

    dataBox_.set_border_width(6);
    // One check box for each entry, in the same order: Clear pairs clearChecks_[i] with
    // Clearables()[i], so no entry may be skipped here.
    for (const TClearable& clearable : Clearables()) {
        auto check = std::make_unique<Gtk::CheckButton>(clearable.caption, true);
        check->set_name(clearable.name);
        check->set_active(clearable.checkedAtFirst);
        dataBox_.pack_start(*check, Gtk::PACK_SHRINK);
        clearChecks_.push_back(std::move(check));
    }
    dataNote_.set_text(kDataNote);
    dataNote_.set_line_wrap(true);
    dataNote_.set_max_width_chars(50);
    dataNote_.set_xalign(0);
    clear_.set_name("clear");
    clearStatus_.set_name("clear-status");
    clearBox_.pack_start(clear_, Gtk::PACK_SHRINK);
    clearBox_.pack_start(clearStatus_, Gtk::PACK_SHRINK);
    for (Gtk::Widget* w : std::initializer_list<Gtk::Widget*>{&dataNote_, &clearBox_})
        dataBox_.pack_start(*w, Gtk::PACK_SHRINK);
    dataFrame_.add(dataBox_);

    unblocked_.set_name("unblocked-sites");
    blockAgain_.set_name("block-again");
    unblockedBox_.pack_start(unblocked_, Gtk::PACK_EXPAND_WIDGET);
    unblockedBox_.pack_start(blockAgain_, Gtk::PACK_SHRINK);
    unblockedFrame_.add(unblockedBox_);

    ok_.set_name("ok");
    cancel_.set_name("cancel");
    apply_.set_name("apply");
    buttons_.set_halign(Gtk::ALIGN_END);
    for (Gtk::Button* b : {&ok_, &cancel_, &apply_}) buttons_.pack_start(*b, Gtk::PACK_SHRINK);

    for (Gtk::Widget* w :
         std::initializer_list<Gtk::Widget*>{&homeFrame_, &startUpFrame_, &favoritesFrame_, &searchFrame_, &downloadFrame_,
                                            &memoryFrame_, &unblockedFrame_})
        general_.pack_start(*w, Gtk::PACK_SHRINK);
    privacy_.pack_start(dataFrame_, Gtk::PACK_SHRINK);

    PackChoice(proxyFrame_, proxyBox_,
               {{&proxyNone_, "proxy-none"}, {&proxyDesktop_, "proxy-desktop"}, {&proxyManual_, "proxy-manual"}});
    proxyGrid_.set_row_spacing(4);
    proxyGrid_.set_column_spacing(6);
    proxyGrid_.set_margin_start(24);
    const struct {
        const char* label;
        Gtk::Entry* entry;
        const char* name;
        const char* hint;
    } proxyRows[] = {{"HTTP(_H):", &proxyHttp_, "proxy-http", "proxy.example:8080"},
                     {"HTTPS(_S):", &proxyHttps_, "proxy-https", "proxy.example:8080"},
                     {"SOCKS(_O):", &proxySocks_, "proxy-socks", "proxy.example:1080"},
                     {"直接接続するアドレス(_A):", &proxyDirect_, "proxy-direct", "*.example; 192.168.0.0/16"}};
    // Counts the grid's rows; the label and its entry share one, and the increment comes with the
    // second attach.
    int row = 0;
    for (const auto& r : proxyRows) {
        auto* label = Gtk::make_managed<Gtk::Label>(r.label, true);
        label->set_xalign(0);
        // A label cannot take the focus itself, so its mnemonic has to be pointed at the entry
        // beside it.
        label->set_mnemonic_widget(*r.entry);
        r.entry->set_name(r.name);
        r.entry->set_placeholder_text(r.hint);
        r.entry->set_hexpand(true);
        proxyGrid_.attach(*label, 0, row);
        proxyGrid_.attach(*r.entry, 1, row++);
    }
    proxyBox_.pack_start(proxyGrid_, Gtk::PACK_SHRINK);
    proxyManual_.signal_toggled().connect([this] { proxyGrid_.set_sensitive(proxyManual_.get_active()); });
    connection_.pack_start(proxyFrame_, Gtk::PACK_SHRINK);
    for (Gtk::Box* page : {&general_, &connection_, &privacy_}) page->set_border_width(6);
    // The page never scrolls sideways. It asks for the height of its content up to
    // kGeneralPageHeight, and beyond that a vertical scroll bar appears.
    generalScroll_.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    generalScroll_.set_propagate_natural_height(true);
    generalScroll_.set_max_content_height(kGeneralPageHeight);
    generalScroll_.add(general_);
    pages_.append_page(generalScroll_, "全般");
    pages_.append_page(connection_, "接続");
    pages_.append_page(privacy_, "閲覧の履歴");
    box_.pack_start(pages_, Gtk::PACK_EXPAND_WIDGET);
    box_.pack_start(buttons_, Gtk::PACK_SHRINK);

    browse_.signal_clicked().connect([this] { Browse(); });
    clear_.signal_clicked().connect([this] { Clear(); });
    blockAgain_.signal_clicked().connect([this] { BlockAgain(); });
    ok_.signal_clicked().connect([this] {
        // When a check or a write fails, Apply has told the user why, and the window stays open
        // with what was typed.
        if (Apply()) hide();
    });
    cancel_.signal_clicked().connect([this] { hide(); });
    apply_.signal_clicked().connect([this] { Apply(); });

    Load();
    show_all_children();
}

// The window's hold on alive_ ends here. A clearing that finishes later finds its weak pointer
// expired and leaves the destroyed widgets alone.
OptionsWindow::~OptionsWindow() = default;

// Every value goes both into its widget and into a loaded member, the state that Apply compares
// with. A setting added here needs both, or Apply cannot tell whether the user changed it.
void OptionsWindow::Load()
{
    TRegistry registry;
    // A key that cannot be opened reads as an empty text, so the entry is blank and leaving it
    // blank counts as no change.
    loadedHome_ = registry.OpenKeyReadOnly(kHomePageKey) ? registry.ReadString("HomePage") : std::string();
    loadedFavorites_ = registry.OpenKeyReadOnly(kShellFoldersKey) ? registry.ReadString("Favorites") : std::string();
    loadedStartUp_ = ReadStartUp();
    home_.set_text(loadedHome_);
    (loadedStartUp_ == TStartUp::StartPage ? startPage_ : lastTabs_).set_active(true);
    favorites_.set_text(loadedFavorites_);
    loadedFetchIcons_ = ShortcutIconFetching();
    fetchIcons_.set_active(loadedFetchIcons_);
    loadedSearch_ = CurrentSearchService();
    ShowSearchService(loadedSearch_);
    loadedDownloadStart_ = ReadDownloadStart();
    (loadedDownloadStart_ == TDownloadStart::Notice ? downloadNotice_ : downloadWindow_).set_active(true);
    loadedProxy_ = ReadProxySetting();
    ShowProxySetting(loadedProxy_);
    loadedMemory_ = ReadMemorySetting();
    // A limit of 0 stands for none chosen. The default goes into the copy as well as the widget,
    // so that pressing OK without touching it does not write the default as if the user had picked
    // it.
    if (!loadedMemory_.limitMiB) loadedMemory_.limitMiB = DefaultWebMemoryLimitMiB();
    memoryLimit_.set_value(loadedMemory_.limitMiB);
    memoryInterval_.set_value(loadedMemory_.checkSeconds);
    loadedDeveloperTools_ = ReadDeveloperTools();
    developerTools_.set_active(loadedDeveloperTools_);
    ShowUnblockedSites();
}

// Rebuilds the list from what is stored, when the window loads and after each BlockAgain. The
// selection is lost with the old rows.
void OptionsWindow::ShowUnblockedSites()
{
    // The rows the list made go with their removal.
    for (Gtk::Widget* row : unblocked_.get_children()) unblocked_.remove(*row);
    for (const std::string& site : TContentBlocking::UnblockedSites()) {
        // The label's text is the site itself, and BlockAgain reads it back as the key; decorating
        // it here would break that.
        auto* label = Gtk::make_managed<Gtk::Label>(site);
        label->set_halign(Gtk::ALIGN_START);
        unblocked_.append(*label);
    }
    // Rows made after the constructor's show_all_children would otherwise stay hidden.
    unblocked_.show_all();
    blockAgain_.set_sensitive(!TContentBlocking::UnblockedSites().empty());
}

void OptionsWindow::BlockAgain()
{
    Gtk::ListBoxRow* row = unblocked_.get_selected_row();
    // The list box wraps each appended label in a row of its own, so the label is the row's child.
    // With nothing selected, label is null and the click does nothing.
    auto* label = row ? dynamic_cast<Gtk::Label*>(row->get_child()) : nullptr;
    if (!label) return;
    try {
        TContentBlocking::SetSiteUnblocked(label->get_text(), false);
    } catch (const Exception& e) {
        Tell(e.Message());
    }
    // Runs after a failure too, so the list shows what is stored and not what was asked for.
    ShowUnblockedSites();
}

// Selects the service's row, or the custom row when the service is not among the listed ones.
void OptionsWindow::ShowSearchService(const TSearchService& service)
{
    const auto& services = SearchServices();
    const auto listed = std::find(services.begin(), services.end(), service);
    // For an unlisted service find returns end(), whose distance is the count of services: with
    // four listed that is 4, the number of the custom row after rows 0 to 3.
    searchService_.set_active(static_cast<int>(listed - services.begin()));
    const bool custom = listed == services.end();
    searchAddress_.set_text(custom ? service.address : "");
    searchEncoding_.set_active_text(custom ? service.encoding : kUtf8);
    // Set here as well because the changed signal does not come when the row chosen is already the
    // active one.
    customBox_.set_sensitive(custom);
}

void OptionsWindow::ShowProxySetting(const TProxySetting& p)
{
    using Mode = TProxySetting::Mode;
    (p.mode == Mode::None ? proxyNone_ : p.mode == Mode::Manual ? proxyManual_ : proxyDesktop_).set_active(true);
    proxyHttp_.set_text(p.http);
    proxyHttps_.set_text(p.https);
    proxySocks_.set_text(p.socks);
    proxyDirect_.set_text(p.direct);
    // The toggled handler runs only when the manual button changes its state. If it was off and
    // stays off, this line is what disables the addresses.
    proxyGrid_.set_sensitive(p.mode == Mode::Manual);
}

// Fills `p` from the widgets and returns false, having told the user why, when a manual setting
// cannot be used.
bool OptionsWindow::ChosenProxySetting(TProxySetting& p)
{
    using Mode = TProxySetting::Mode;
    p.mode = proxyNone_.get_active() ? Mode::None : proxyManual_.get_active() ? Mode::Manual : Mode::Desktop;
    p.http = proxyHttp_.get_text();
    p.https = proxyHttps_.get_text();
    p.socks = proxySocks_.get_text();
    p.direct = proxyDirect_.get_text();
    // The addresses are checked in manual mode only. In the other modes they are still copied into
    // `p`, so Apply stores them and they are there when the user returns to manual.
    if (p.mode != Mode::Manual) return true;
    if (p.http.empty() && p.https.empty() && p.socks.empty()) {
        Tell("手動のプロキシには、HTTP、HTTPS、SOCKS の少なくとも一つを ホスト名:ポート番号 で入力してください。");
        return false;
    }
    for (const std::string* address : {&p.http, &p.https, &p.socks}) {
        // An empty address is accepted, since the test above has made sure that at least one of
        // the three is filled.
        const std::string error = address->empty() ? "" : ProxyAddressError(*address);
        if (!error.empty()) {
            Tell(error);
            return false;
        }
    }
    return true;
}

// Gives the chosen service in `service`, or tells the user what is wrong with a custom address and
// returns false.
bool OptionsWindow::ChosenSearchService(TSearchService& service)
{
    const auto& services = SearchServices();
    const int row = searchService_.get_active_row_number();
    // With no active row the number is -1, which falls through to the custom fields and their
    // check.
    if (row >= 0 && row < static_cast<int>(services.size())) {
        service = services[row];
        return true;
    }
    service = {"", searchAddress_.get_text(), searchEncoding_.get_active_text()};
    if (UsableSearchAddress(service.address, service.encoding)) return true;
    Tell("検索サービスのアドレスには、http:// か https:// で始まり、検索する言葉の入る所に %s のある"
         "アドレスを入力してください。");
    return false;
}

// Works in stages: read the widgets, check them, compare with the loaded copies, write what
// differs, then make the new values the loaded ones. The checks all come before the first write,
// so refused input leaves the stored settings as they were. Returns true also when there was
// nothing to write.
bool OptionsWindow::Apply()
{
    const std::string home = home_.get_text();
    const std::string favorites = FolderPath(favorites_.get_text());
    const TStartUp startUp = startPage_.get_active() ? TStartUp::StartPage : TStartUp::LastTabs;
    const bool homeChanged = home != loadedHome_;
    const bool startUpChanged = startUp != loadedStartUp_;
    const bool favoritesChanged = favorites != loadedFavorites_;
    const bool fetchIcons = fetchIcons_.get_active();
    const bool fetchIconsChanged = fetchIcons != loadedFetchIcons_;
    TSearchService search;
    if (!ChosenSearchService(search)) return false;
    // A custom service's name comes from its address.
    const bool searchChanged = search.address != loadedSearch_.address || search.encoding != loadedSearch_.encoding;
    const TDownloadStart downloadStart = downloadNotice_.get_active() ? TDownloadStart::Notice : TDownloadStart::Window;
    const bool downloadStartChanged = downloadStart != loadedDownloadStart_;
    TProxySetting proxy;
    if (!ChosenProxySetting(proxy)) return false;
    const bool proxyChanged = !(proxy == loadedProxy_);
    // The folder is checked only if it was changed: one that has since vanished, on a drive not
    // mounted for example, must not keep the user from applying other settings.
    if (favoritesChanged) {
        std::error_code ec;
        // An empty entry is not absolute, so a folder once set cannot be blanked out. With `ec`
        // passed, a path that cannot be examined gives false and does not throw.
        if (!fs::path(favorites).is_absolute() || !fs::is_directory(favorites, ec)) {
            Tell(PlatformMessages::FavoritesNotFound(favorites_.get_text()));
            return false;
        }
    }
    const WebMemoryLimits memory{static_cast<unsigned>(memoryLimit_.get_value_as_int()),
                                 static_cast<unsigned>(memoryInterval_.get_value_as_int())};
    const bool memoryChanged =
        memory.limitMiB != loadedMemory_.limitMiB || memory.checkSeconds != loadedMemory_.checkSeconds;
    const bool developerTools = developerTools_.get_active();
    const bool toolsChanged = developerTools != loadedDeveloperTools_;
    // Without a change the registry file is not even tested, so OK closes the window although that
    // file may be unreadable. A new setting has to join this condition, or changing it alone would
    // be dropped without a word.
    if (!homeChanged && !startUpChanged && !favoritesChanged && !fetchIconsChanged && !searchChanged &&
        !downloadStartChanged && !memoryChanged && !proxyChanged && !toolsChanged)
        return true;
    if (RegistryUnreadable()) {
        Tell(PlatformMessages::FileOpen(UserRegistryFile(), PlatformMessages::SystemReason(EACCES)));
        return false;
    }
    // The settings are written one after another, and an exception does not undo those already
    // written. The loaded copies are then still the old ones, so the next Apply finds the same
    // differences and writes them all again.
    try {
        if (homeChanged) WriteValue(kHomePageKey, "HomePage", home);
        if (startUpChanged) WriteStartUp(startUp);
        if (searchChanged) WriteSearchService(search);
        if (toolsChanged) WriteDeveloperTools(developerTools);
        if (downloadStartChanged) WriteDownloadStart(downloadStart);
        if (proxyChanged) WriteProxySetting(proxy);
        if (memoryChanged) WriteMemorySetting(memory);
        // The shell keeps the folder under both keys; the browser tests the
        // one and reads the other.
        if (favoritesChanged)
            for (const char* key : {kShellFoldersKey, kUserShellFoldersKey}) WriteValue(key, "Favorites", favorites);
        if (fetchIconsChanged) SetShortcutIconFetching(fetchIcons);
    } catch (const Exception& e) {
        Tell(e.Message());
        return false;
    }
    // Reached only after every write has succeeded. From here on, a second Apply without further
    // edits finds nothing to do.
    loadedHome_ = home;
    loadedStartUp_ = startUp;
    loadedFavorites_ = favorites;
    loadedFetchIcons_ = fetchIcons;
    loadedSearch_ = search;
    loadedDeveloperTools_ = developerTools;
    loadedDownloadStart_ = downloadStart;
    loadedProxy_ = proxy;
    loadedMemory_ = memory;
    // Shows the tidied path that was stored, without the "..", "." or last slash the user may have
    // typed.
    favorites_.set_text(favorites);
    return true;
}

// Only fills the entry; the folder is checked and stored by Apply, as if it had been typed.
void OptionsWindow::Browse()
{
    Gtk::FileChooserDialog dialog(*this, "お気に入り フォルダの選択", Gtk::FILE_CHOOSER_ACTION_SELECT_FOLDER);
    dialog.add_button("キャンセル", Gtk::RESPONSE_CANCEL);
    dialog.add_button("選択", Gtk::RESPONSE_OK);
    const std::string current = favorites_.get_text();
    std::error_code ec;
    // Starts at the folder in the entry if it exists. For an empty or mistyped path the chooser
    // opens at its own default place.
    if (fs::is_directory(current, ec)) dialog.set_filename(current);
    if (dialog.run() == Gtk::RESPONSE_OK) favorites_.set_text(dialog.get_filename());
}

// Starts every chosen clearing at once and reports after the last has answered. The answers may
// come during the call or later from the main loop, and in an order other than the list's.
void OptionsWindow::Clear()
{
    if (clearing_) return;
    std::vector<const TClearable*> chosen;
    for (size_t i = 0; i < Clearables().size(); ++i) {
        const TClearable& c = Clearables()[i];
        if (!clearChecks_[i]->get_active()) continue;
        // Declining the question leaves out this kind of data alone; the others that are checked
        // are still cleared.
        if (c.askFirst && !Application().Confirm(c.askFirst, kOptionsTitle, this)) continue;
        // The pointers stay good after this method returns, because Clearables() hands out one
        // static vector that does not change.
        chosen.push_back(&c);
    }
    if (chosen.empty()) return;
    clearing_ = true;
    clear_.set_sensitive(false);
    clearStatus_.set_text("削除しています...");
    struct Progress {
        size_t pending = 0;
        std::string cleared, errors;
    };
    auto progress = std::make_shared<Progress>();
    // The full count has to stand before the first clearing starts. Some call back before they
    // return, and a count raised one by one would fall to 0 after the first of them and report too
    // early.
    progress->pending = chosen.size();
    for (const TClearable* c : chosen) {
        // The callback shares ownership of `progress`, which therefore outlives this method, but
        // holds the window only through a weak pointer, so it does not keep alive_ going.
        c->clear([this, alive = std::weak_ptr<bool>(alive_), progress, told = std::string(c->told)](
                     const std::string& error) {
            if (alive.expired()) return;
            std::string& into = error.empty() ? progress->cleared : progress->errors;
            // Successes are strung together with "、", as in "キャッシュ、履歴", while each failure gets a
            // line with its name and reason. The separator is left out before the first of either.
            into += (into.empty() ? "" : error.empty() ? "、" : "\n") + (error.empty() ? told : told + ": " + error);
            if (--progress->pending > 0) return;
            // Reached by the last answer only, which makes the button usable again before Tell
            // shows its message.
            clearing_ = false;
            clear_.set_sensitive(true);
            clearStatus_.set_text(progress->errors.empty() ? "削除しました: " + progress->cleared + "。"
                                                           : "削除できなかったものがあります。");
            if (!progress->errors.empty()) Tell("削除できませんでした。\n" + progress->errors);
        });
    }
}

void OptionsWindow::Tell(const std::string& text) { Application().MessageBox(text, kOptionsTitle, this); }
