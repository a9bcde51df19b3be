#include "browsing/CHILDWIN.h"

#include <optional>
#include <utility>

#include "browsing/History.h"
#include "browsing/Tab.h"
#include "browsing/TabList.h"
#include "browsing/ViewHost.h"
#include "platform/base/Error.h"
#include "platform/vcl/Application.h"
#include "platform/vcl/Form.h"
#include "platform/store/LoginStore.h"
#include "platform/store/SitePermissions.h"

namespace {
// The notice of a refused certificate's way on.
constexpr const char* kCertificateNotice = "certificate";
}  // namespace

TIEWindow::TIEWindow(TComponent* owner, TTabList& tabs, IViewHost& host)
    : TMDIChild(owner, tabs.ViewArea()), tabs_(tabs), host_(host)
{
    SetCaption("MDI Child");
    overlay_.add(WebBrowser1.Widget());
    overlay_.add_overlay(dialog_);
    column_.pack_start(bar_, Gtk::PACK_SHRINK);
    column_.pack_start(overlay_, Gtk::PACK_EXPAND_WIDGET);
    column_.show_all();
    // The page takes no input while it waits for the user's answer.
    dialog_.OnAskingChanged = [this](bool asking) {
        WebBrowser1.Widget().set_sensitive(!asking);
        if (!asking && IsActiveView) WebBrowser1.SetFocus();
    };
    page_ = Create<TWidgetControl>(this, column_);
    page_->SetAlign(TAlign::alClient);
    page_->SetParent(this);
    WebBrowser1.SetSilent(true);
    WebBrowser1.OnTitleChange = [this](const std::string& t) { WebBrowser1TitleChange(t); };
    WebBrowser1.OnUntitledDocument = [this](const std::string& u) { WebBrowser1UntitledDocument(u); };
    WebBrowser1.OnStatusTextChange = [this](const std::string& t) { WebBrowser1StatusTextChange(t); };
    WebBrowser1.OnNavigateComplete2 = [this](const std::string& u) { WebBrowser1NavigateComplete2(u); };
    WebBrowser1.OnCommandStateChange = [this](int c, bool e) { WebBrowser1CommandStateChange(c, e); };
    WebBrowser1.OnNewWindow2 = [this](WebKitWebView*& p, bool& c) { WebBrowser1NewWindow2(p, c); };
    WebBrowser1.OnOpenBehind = [this](const std::string& u) { WebBrowser1OpenBehind(u); };
    WebBrowser1.OnWindowClosing = [this] { WebBrowser1WindowClosing(); };
    WebBrowser1.OnScriptDialog = [this](const std::shared_ptr<TScriptDialog>& d) { WebBrowser1ScriptDialog(d); };
    WebBrowser1.OnPopupBlocked = [this](const std::string& u) { WebBrowser1PopupBlocked(u); };
    WebBrowser1.OnLogin = [this](const std::shared_ptr<TLoginRequest>& r) { WebBrowser1Login(r); };
    WebBrowser1.OnCertificateError = [this](const TCertificateProblem& p) { WebBrowser1CertificateError(p); };
    WebBrowser1.OnSecurityChange = [this] { WebBrowser1SecurityChange(); };
    WebBrowser1.OnPermissionRequest = [this](const std::shared_ptr<TPermissionRequest>& r) {
        WebBrowser1PermissionRequest(r);
    };
    WebBrowser1.OnNotification = [this](const std::string& t, const std::string& b, const std::string& o) {
        WebBrowser1Notification(t, b, o);
    };
    WebBrowser1.PopupsAllowed = [](const std::string& origin) { return SitePermissions().Allowed(origin, kPopups); };
    WebBrowser1.OnOnlyDownload = [this] { WebBrowser1OnlyDownload(); };
    WebBrowser1.OnIconChange = [this] { tabs_.Tabs()[TabIndex]->Repaint(); };
    OnActivate = [this](TObject* s) { FormActivate(s); };
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

TIEWindow::~TIEWindow()
{
    // The page's questions are answered before it goes.
    dialog_.OnAskingChanged = nullptr;
    dialog_.DropAll();
    // The page's control goes before the browser whose widget it shows.
    DestroyComponent(page_);
}

void TIEWindow::FormActivate(TObject*)
{
    // A tab of the last run loads when it is first chosen.
    WebBrowser1.LoadSession();
    tabs_.Activated(*this);
    IsActiveView = true;
    TTab* tab = tabs_.Tabs()[TabIndex];
    tab->PaintSelected();
    tab->ShowTitle();
    // The window shows this view's own state, whatever another view
    // showed before.
    host_.SetCanGoBack(CanGoBack);
    host_.SetCanGoForward(CanGoForward);
    host_.ShowStatus(StatusText);
    host_.ShowNotSecure(WebBrowser1.Security() == TWebBrowser::TSecurity::NotSecure);
    if (CurrentURL.empty()) {
        // On its way to its first page: where it is going, and no title yet.
        host_.ShowAddress(WebBrowser1.LocationURL());
        host_.ShowPageTitle("", TTitlePlacement::Activation);
        return;
    }
    host_.ShowAddress(CurrentURL);
    host_.ShowPageTitle(Caption(), TTitlePlacement::Activation);
    // A question that waited in the background is the user's now.
    dialog_.FocusQuestion();
}

void TIEWindow::FormDeactivate(TObject*)
{
    IsActiveView = false;
}

void TIEWindow::FormClose(TObject*, TCloseAction& Action)
{
    // Out of the tab list now, its TabIndex names another view's tab: what
    // its page still reports until it is destroyed goes nowhere.
    WebBrowser1.OnTitleChange = nullptr;
    WebBrowser1.OnUntitledDocument = nullptr;
    WebBrowser1.OnStatusTextChange = nullptr;
    WebBrowser1.OnNavigateComplete2 = nullptr;
    WebBrowser1.OnCommandStateChange = nullptr;
    WebBrowser1.OnNewWindow2 = nullptr;
    WebBrowser1.OnOpenBehind = nullptr;
    WebBrowser1.OnWindowClosing = nullptr;
    WebBrowser1.OnScriptDialog = nullptr;
    WebBrowser1.OnPopupBlocked = nullptr;
    WebBrowser1.OnLogin = nullptr;
    WebBrowser1.OnCertificateError = nullptr;
    WebBrowser1.OnSecurityChange = nullptr;
    WebBrowser1.OnPermissionRequest = nullptr;
    WebBrowser1.OnNotification = nullptr;
    dialog_.DropAll();
    bar_.DropAll();
    WebBrowser1.OnOnlyDownload = nullptr;
    WebBrowser1.OnIconChange = nullptr;
    // The tab takes the count down after this close: 1 means the last view.
    if (tabs_.GetTabCount() == 1) host_.ShowNoPage();
    Action = TCloseAction::caFree;
    if (IsActiveView) host_.RedrawPageTitle();
}

void TIEWindow::WebBrowser1TitleChange(const std::string& Text)
{
    // The address standing in for a missing title is no title.
    if (Text != CurrentURL && IsVisit()) host_.PageHistory().RecordTitle(CurrentURL, Text);
    SetCaption(Text);
    if (IsActiveView) host_.ShowPageTitle(Text, TTitlePlacement::Change);
    TTab* tab = tabs_.Tabs()[TabIndex];
    tab->Invalidate();
    tab->SetTitle(Text);
    tabs_.PageChanged();
}

void TIEWindow::WebBrowser1UntitledDocument(const std::string& URL)
{
    // The tab is known by the page's address until its title comes; the
    // window's title waits for the title.
    TTab* tab = tabs_.Tabs()[TabIndex];
    tab->Invalidate();
    tab->SetTitle(URL);
}

void TIEWindow::WebBrowser1StatusTextChange(const std::string& Text)
{
    StatusText = Text;
    if (IsActiveView) host_.ShowStatus(Text);
}

void TIEWindow::WebBrowser1NavigateComplete2(const std::string&)
{
    // The top document's address, also when a frame completed.
    CurrentURL = WebBrowser1.LocationURL();
    if (IsActiveView) host_.ShowAddress(CurrentURL);
    // The way past a refused certificate goes with the page that told it.
    if (!WebBrowser1.ShowsOwnPage()) bar_.Drop(kCertificateNotice);
    tabs_.PageChanged();
    if (!IsVisit()) return;
    const std::string title = WebBrowser1.LocationName();
    host_.PageHistory().RecordVisit(CurrentURL, title == CurrentURL ? std::string() : title);
}

bool TIEWindow::IsVisit() const
{
    // Our own page for a failed load or an ended page is none.
    return THistory::Recordable(CurrentURL) && !WebBrowser1.ShowsOwnPage();
}

void TIEWindow::WebBrowser1CommandStateChange(int Command, bool Enable)
{
    if (Command == TWebBrowser::CSC_NAVIGATEFORWARD) {
        CanGoForward = Enable;
        if (IsActiveView) host_.SetCanGoForward(Enable);
    } else if (Command == TWebBrowser::CSC_NAVIGATEBACK) {
        CanGoBack = Enable;
        if (IsActiveView) host_.SetCanGoBack(Enable);
    }
}

void TIEWindow::WebBrowser1NewWindow2(WebKitWebView*& ppDisp, bool&)
{
    tabs_.OpenForNewWindow(ppDisp);
}

void TIEWindow::WebBrowser1OpenBehind(const std::string& URL)
{
    tabs_.OpenBehind(URL);
}

void TIEWindow::WebBrowser1WindowClosing()
{
    // Only a window that a page opened is a page's to close, as in every
    // browser: not the user's own tabs.
    if (OpenedByPage) tabs_.CloseTab(*tabs_.Tabs()[TabIndex]);
}

namespace {
// Who puts a page's question: its site, as the address box names it.
std::string Asker(const std::string& url)
{
    const std::string origin = TWebBrowser::OriginOf(url);
    return (origin.empty() ? std::string("このページ") : origin) + " からのメッセージ";
}
}  // namespace

void TIEWindow::WebBrowser1ScriptDialog(const std::shared_ptr<TScriptDialog>& dialog)
{
    TPageQuestion question;
    if (dialog->DialogKind() == TScriptDialog::Kind::BeforeUnload) {
        question.heading = "このページを離れますか?";
        question.message = "入力した内容は保存されない可能性があります。";
        question.ok = "ページを離れる";
        question.cancel = "このページにとどまる";
        // The user is closing this tab or leaving its page: it is theirs to see.
        if (!IsActiveView && !Closing()) tabs_.Tabs()[TabIndex]->Select();
    } else {
        question.heading = Asker(WebBrowser1.LocationURL());
        question.message = dialog->Message();
        question.option = "このページのダイアログを表示しない";
        if (dialog->DialogKind() != TScriptDialog::Kind::Alert) question.cancel = "キャンセル";
        if (dialog->DialogKind() == TScriptDialog::Kind::Prompt) question.fields.push_back({"", dialog->DefaultText()});
    }
    question.answered = [this, dialog](const TPageAnswer& answer) {
        if (answer.option) WebBrowser1.SuppressPageDialogs();
        dialog->Answer(answer.ok, answer.values.empty() ? std::string() : answer.values.front());
    };
    dialog_.Ask(std::move(question));
    if (IsActiveView) dialog_.FocusQuestion();
}

void TIEWindow::WebBrowser1Login(const std::shared_ptr<TLoginRequest>& request)
{
    const bool keeping = TLoginStore::Available();
    const std::optional<TLogin> kept = keeping ? TLoginStore::Find(request->Origin(), request->Realm()) : std::nullopt;
    TPageQuestion question;
    question.heading = "ログイン";
    question.message = (request->Retry() ? "ユーザー名またはパスワードが正しくありません。\n" : "") +
                       std::string(request->ForProxy() ? "プロキシ " : "") + request->Origin() +
                       " がユーザー名とパスワードを求めています。\n領域: " + request->Realm();
    question.fields = {{"ユーザー名", kept ? kept->user : ""}, {"パスワード", kept ? kept->password : "", true}};
    // Without a secret store there is nowhere to keep a password.
    if (keeping) question.option = "パスワードを保存する";
    question.optionChecked = kept.has_value();
    question.ok = "ログイン";
    question.cancel = "キャンセル";
    question.answered = [this, request](const TPageAnswer& answer) {
        if (!answer.ok) return request->Cancel();
        const std::string& user = answer.values.at(0);
        const std::string& password = answer.values.at(1);
        request->LogIn(user, password);
        if (!answer.option) return;
        try {
            TLoginStore::Keep({request->Origin(), request->Realm(), user, password});
        } catch (const Exception& e) {
            // The log-in goes on; the user learns that it is not kept.
            WebBrowser1StatusTextChange(e.Message());
        }
    };
    dialog_.Ask(std::move(question));
    if (IsActiveView) dialog_.FocusQuestion();
}

void TIEWindow::WebBrowser1CertificateError(const TCertificateProblem& problem)
{
    std::string text = "この接続は安全ではありません:";
    for (const std::string& p : problem.problems) text += " " + p;
    TPageNotice notice{kCertificateNotice, text, {}, nullptr};
    // Asked every time, for this host in this run alone (the engine's rule).
    notice.choices.push_back({"危険性を理解して続行", [this] { WebBrowser1.AcceptCertificate(); }});
    bar_.Tell(std::move(notice));
}

namespace {
// What a permission lets a site do, as the bar asks it.
std::string Wanted(const std::vector<std::string>& permissions)
{
    static const struct {
        const char* name;
        const char* words;
    } kWords[] = {
        {PermissionName::Geolocation, "位置情報の利用"},
        {PermissionName::Notifications, "通知の表示"},
        {PermissionName::Camera, "カメラの使用"},
        {PermissionName::Microphone, "マイクの使用"},
        {PermissionName::ClipboardRead, "クリップボードの読み取り"},
        {PermissionName::StorageAccess, "他のサイトでの保存データの利用"},
        {PermissionName::PointerLock, "マウスポインターの固定"},
    };
    std::string text;
    for (const std::string& p : permissions)
        for (const auto& w : kWords)
            if (p == w.name) text += (text.empty() ? "" : "と") + std::string(w.words);
    return text;
}
}  // namespace

void TIEWindow::WebBrowser1PermissionRequest(const std::shared_ptr<TPermissionRequest>& request)
{
    // Kept answers count without a question: one refusal refuses it all.
    const TSitePermissions answers = SitePermissions();
    bool allKept = true;
    for (const std::string& p : request->Permissions()) {
        const std::optional<bool> kept = answers.Answer(request->Origin(), p);
        if (kept == false) return request->Deny();
        allKept = allKept && kept.has_value();
    }
    if (allKept) return request->Allow();
    const auto answer = [request](bool allow) {
        for (const std::string& p : request->Permissions()) SitePermissions().Set(request->Origin(), p, allow);
        allow ? request->Allow() : request->Deny();
    };
    std::string kind = "permission";
    for (const std::string& p : request->Permissions()) kind += " " + p;
    // Closed unanswered, it is refused this time only.
    TPageNotice notice{kind, request->Origin() + " が" + Wanted(request->Permissions()) + "を求めています", {},
                       [request] { request->Deny(); }};
    notice.choices.push_back({"許可", [answer] { answer(true); }});
    notice.choices.push_back({"拒否", [answer] { answer(false); }});
    bar_.Tell(std::move(notice));
}

void TIEWindow::WebBrowser1Notification(const std::string& Title, const std::string& Body, const std::string& Origin)
{
    // One shown per site at a time, the site named.
    Application().Notify("page " + Origin, Title, Body.empty() ? Origin : Body + "\n" + Origin);
}

void TIEWindow::WebBrowser1SecurityChange()
{
    if (IsActiveView) host_.ShowNotSecure(WebBrowser1.Security() == TWebBrowser::TSecurity::NotSecure);
}

void TIEWindow::WebBrowser1PopupBlocked(const std::string& URL)
{
    blocked_.push_back(URL);
    const std::string origin = TWebBrowser::OriginOf(WebBrowser1.LocationURL());
    auto open = [this] { tabs_.OpenAll(std::exchange(blocked_, {})); };
    TPageNotice notice{kPopups, "ポップアップをブロックしました", {}, [this] { blocked_.clear(); }};
    notice.choices.push_back({"表示", open});
    if (!origin.empty())
        notice.choices.push_back({"このサイトでは常に許可", [origin, open] {
                                      SitePermissions().Set(origin, kPopups, true);
                                      open();
                                  }});
    bar_.Tell(std::move(notice));
}

void TIEWindow::AskToClose(std::function<void(bool closed)> done)
{
    if (askedToClose_ || Closing()) return;
    askedToClose_ = true;
    WebBrowser1.TryClose([this, done = std::move(done)](bool close) {
        askedToClose_ = false;
        if (close && !Closing()) tabs_.CloseTab(*tabs_.Tabs()[TabIndex]);
        if (done) done(close);
    });
}

void TIEWindow::WebBrowser1OnlyDownload()
{
    // A tab opened for what became a download would stay blank: it goes,
    // and the download goes on. The last tab stays, as a close leaves it.
    if (tabs_.GetTabCount() > 1) tabs_.CloseTab(*tabs_.Tabs()[TabIndex]);
}
