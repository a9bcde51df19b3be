#include "platform/web/WebBrowserEncoding.h"

#include <cstring>

#include <glibmm/exceptionhandler.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "platform/vcl/Application.h"
#include "platform/web/Charset.h"

namespace {

constexpr const char* kResendQuestion =
    "このページはフォームから送信したデータで表示されています。別のエンコードで表示するには、"
    "データをもう一度送信します。続けますか?";

// The site an address belongs to, its scheme and host: where one page's
// encoding says something about the next one's.
std::string SiteOf(const char* uri)
{
    GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
    if (!parsed) return "";
    const char* host = g_uri_get_host(parsed);
    std::string site = std::string(g_uri_get_scheme(parsed)) + "://" + (host ? host : "");
    g_uri_unref(parsed);
    return site;
}

// The charset the server gave in the document's Content-Type, "" if none.
std::string HeaderCharset(WebKitURIResponse* response)
{
    SoupMessageHeaders* headers = response ? webkit_uri_response_get_http_headers(response) : nullptr;
    if (!headers) return "";
    GHashTable* params = nullptr;
    std::string charset;
    if (soup_message_headers_get_content_type(headers, &params) && params) {
        const char* value = static_cast<const char*>(g_hash_table_lookup(params, "charset"));
        if (value) charset = value;
    }
    if (params) g_hash_table_destroy(params);
    return charset;
}

}  // namespace

// One question to the page after a load: what it was read in, and its
// bytes where they are needed. It outlives a cancel until its answers are
// in, then goes.
struct TWebBrowserEncoding::Question {
    Question(TWebBrowserEncoding* asker, Pass of) : owner(asker), pass(of) {}

    TWebBrowserEncoding* owner;  // null once cancelled
    Pass pass;
    TTextKind kind = TTextKind::None;
    bool headerDeclared = false;
    GObjectRef<GCancellable> cancellable{g_cancellable_new()};
    int pending = 1;
    std::string used, bytes;

    void Answered()
    {
        if (--pending > 0) return;
        if (owner) {
            owner->question_ = nullptr;
            // Called back from the engine's C code, which no error may cross.
            try {
                owner->Decide(*this);
            } catch (...) {
                Glib::exception_handlers_invoke();
            }
        }
        delete this;
    }
};

TWebBrowserEncoding::~TWebBrowserEncoding() { CancelQuestion(); }

void TWebBrowserEncoding::Attach(WebKitWebView* view)
{
    view_ = view;
    SetGuess(kFirstGuess);
}

bool TWebBrowserEncoding::LoadStarted()
{
    CancelQuestion();
    state_ = State::Loading;
    committed_ = false;
    encoding_.clear();
    formPost_ = false;
    pass_ = std::exchange(nextPass_, Pass::Navigation);
    if (pass_ != Pass::Navigation) return true;
    // Another site's pages start from the first guess again. Set now, while
    // the document is on its way, so that it is read in it.
    if (!guessSite_.empty() && SiteOf(webkit_web_view_get_uri(view_)) != guessSite_) {
        guessSite_.clear();
        SetGuess(kFirstGuess);
    }
    return false;
}

void TWebBrowserEncoding::Responded(WebKitResponsePolicyDecision* decision)
{
    if (!webkit_response_policy_decision_is_main_frame_main_resource(decision)) return;
    const char* method = webkit_uri_request_get_http_method(webkit_response_policy_decision_get_request(decision));
    formPost_ = method && std::strcmp(method, "POST") == 0;
}

void TWebBrowserEncoding::LoadCommitted()
{
    committed_ = true;
    if (pass_ != Pass::Navigation) return;
    WebKitBackForwardListItem* item =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
    const char* uri = webkit_web_view_get_uri(view_);
    const std::string url = uri ? uri : "";
    if (!chosen_.empty() && !choiceBound_) {
        // Chosen while this document was on its way: it is the one meant.
        choiceItem_.reset(item ? WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)) : nullptr);
        choiceUrl_ = url;
        choiceBound_ = true;
    } else if (!chosen_.empty() && (item != choiceItem_.get() || url != choiceUrl_)) {
        chosen_.clear();
    }
    // Without a choice for this document, an override left from an earlier
    // one goes, and the document is read as it declares. Not for a page
    // that a form's data brought: reading it again would send the data
    // again, which nobody asked for.
    if (chosen_.empty() && !override_.empty() && !formPost_) ReadAgain(Pass::Reread, nullptr);
}

void TWebBrowserEncoding::LoadFinished()
{
    if (view_) Ask(pass_);
}

void TWebBrowserEncoding::Choose(const std::string& charset)
{
    if (!view_ || SameCharset(charset, chosen_)) return;
    chosen_ = charset;
    choiceTries_ = 0;
    // While a new document is on its way, the choice is for that one.
    choiceBound_ = committed_;
    if (choiceBound_) {
        WebKitBackForwardListItem* item =
            webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view_));
        choiceItem_.reset(item ? WEBKIT_BACK_FORWARD_LIST_ITEM(g_object_ref(item)) : nullptr);
        const char* uri = webkit_web_view_get_uri(view_);
        choiceUrl_ = uri ? uri : "";
    }
    // A load in progress decides when it ends; one that ended is decided
    // again now.
    if (state_ == State::Loading) return;
    if (charset.empty() && !override_.empty()) return ReadAgain(Pass::Reread, nullptr);
    Ask(Pass::Navigation);
}

void TWebBrowserEncoding::Ask(Pass pass)
{
    CancelQuestion();
    state_ = State::Deciding;
    encoding_.clear();
    auto* question = new Question(this, pass);
    question_ = question;
    WebKitWebResource* main = webkit_web_view_get_main_resource(view_);
    WebKitURIResponse* response = main ? webkit_web_resource_get_response(main) : nullptr;
    const char* mime = response ? webkit_uri_response_get_mime_type(response) : nullptr;
    question->kind = TextKindOf(mime ? mime : "");
    question->headerDeclared = !HeaderCharset(response).empty();
    // In a world of its own, where the page's scripts cannot change the answer.
    webkit_web_view_evaluate_javascript(view_, "document.characterSet", -1, "browser", nullptr,
                                        question->cancellable.get(), CharsetAnswered, question);
    // What the server declared needs no look at the bytes.
    if (main && question->kind != TTextKind::None && !question->headerDeclared) {
        ++question->pending;
        webkit_web_resource_get_data(main, question->cancellable.get(), BytesAnswered, question);
    }
}

void TWebBrowserEncoding::CharsetAnswered(GObject* view, GAsyncResult* result, void* data)
{
    auto* question = static_cast<Question*>(data);
    GObjectRef<JSCValue> answer(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
    if (answer && jsc_value_is_string(answer.get())) {
        char* text = jsc_value_to_string(answer.get());
        question->used = text;
        g_free(text);
    }
    question->Answered();
}

void TWebBrowserEncoding::BytesAnswered(GObject* resource, GAsyncResult* result, void* data)
{
    auto* question = static_cast<Question*>(data);
    gsize length = 0;
    guchar* bytes = webkit_web_resource_get_data_finish(WEBKIT_WEB_RESOURCE(resource), result, &length, nullptr);
    if (bytes) question->bytes.assign(reinterpret_cast<const char*>(bytes), length);
    g_free(bytes);
    question->Answered();
}

void TWebBrowserEncoding::Decide(const Question& question)
{
    const std::string& used = question.used;
    state_ = State::Decided;
    // What the engine read the page in, where it is not the guess, it read
    // from the page: a declaration the search of the start did not reach.
    declared_ = question.headerDeclared || question.kind == TTextKind::None ||
                !DeclaredCharset(question.bytes, question.kind).empty() || !SameCharset(used, Guess());
    if (!chosen_.empty()) {
        // A reading in the guess that did not take: the page declares.
        if (!SameCharset(used, chosen_) && choiceTries_ < 2) return ApplyChoice();
    } else if (question.pass != Pass::Final && !declared_ && !formPost_) {
        const std::string detected = DetectCharset(question.bytes);
        if (!detected.empty() && !SameCharset(detected, used)) {
            LearnGuess(detected);
            return ReadAgain(Pass::Final, nullptr);
        }
    }
    encoding_ = used;
}

void TWebBrowserEncoding::ApplyChoice()
{
    if (formPost_ && !Application().Confirm(kResendQuestion, Application().Title)) {
        chosen_.clear();
        return Ask(Pass::Final);
    }
    // The guess reads only a page that declares nothing; the first try
    // through it finds out when the search of the start missed one.
    const bool throughGuess = !declared_ && choiceTries_ == 0;
    ++choiceTries_;
    if (throughGuess) {
        LearnGuess(chosen_);
        return ReadAgain(Pass::Final, nullptr);
    }
    ReadAgain(Pass::Final, chosen_.c_str());
}

void TWebBrowserEncoding::ReadAgain(Pass pass, const char* override)
{
    CancelQuestion();
    state_ = State::Loading;
    encoding_.clear();
    nextPass_ = pass;
    const std::string wanted = override ? override : "";
    if (wanted != override_) {
        // The engine reads the page again itself when its override changes.
        override_ = wanted;
        return webkit_web_view_set_custom_charset(view_, override);
    }
    webkit_web_view_reload(view_);
}

void TWebBrowserEncoding::SetGuess(const std::string& charset)
{
    webkit_settings_set_default_charset(webkit_web_view_get_settings(view_), charset.c_str());
}

void TWebBrowserEncoding::LearnGuess(const std::string& charset)
{
    SetGuess(charset);
    guessSite_ = SiteOf(webkit_web_view_get_uri(view_));
}

std::string TWebBrowserEncoding::Guess() const
{
    const char* guess = webkit_settings_get_default_charset(webkit_web_view_get_settings(view_));
    return guess ? guess : "";
}

void TWebBrowserEncoding::CancelQuestion()
{
    if (!question_) return;
    question_->owner = nullptr;
    g_cancellable_cancel(question_->cancellable.get());
    question_ = nullptr;
}
