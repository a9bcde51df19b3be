#pragma once
// The text encoding of a browser's page. What a document declares (a
// byte-order mark, its Content-Type, a <meta> near its start) is obeyed;
// a document that declares nothing is first read in the browser's guess
// and then detected from its bytes, once per load, and read again in the
// detected encoding when that differs. The user may choose an encoding for
// the page, which holds until the browser goes to another document.
//
// The guess is the engine's default encoding for the view: Shift_JIS, as
// the Windows control read undeclared pages on the systems the program is
// made for; on the site (scheme and host) of a page whose encoding was
// detected or chosen, that encoding, so that the site's next page is read
// right at once. A wrong guess costs a second reading: one in UTF-8 of a
// page in another encoding costs the engine most, which is why no guess
// outlives its site. A document that declares its encoding never sees the
// guess, so changing it cannot break one. A choice for a page that declares an encoding has
// to override the declaration; the engine keeps such an override for every
// later document, so it is taken back when the browser leaves the page.
#include <string>

#include "platform/base/GObjectRef.h"

typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitResponsePolicyDecision WebKitResponsePolicyDecision;
typedef struct _WebKitBackForwardListItem WebKitBackForwardListItem;
typedef struct _GCancellable GCancellable;
typedef struct _GAsyncResult GAsyncResult;
typedef struct _GObject GObject;

class TWebBrowserEncoding {
public:
    // The guess of a new browser.
    static constexpr const char* kFirstGuess = "Shift_JIS";

    TWebBrowserEncoding() = default;
    ~TWebBrowserEncoding();
    TWebBrowserEncoding(const TWebBrowserEncoding&) = delete;
    TWebBrowserEncoding& operator=(const TWebBrowserEncoding&) = delete;

    // The page; before it is set nothing happens.
    void Attach(WebKitWebView* view);

    // The top document's load, as the browser hears of it. LoadStarted
    // answers whether the load reads the same document again in another
    // encoding, which is no navigation of its own.
    bool LoadStarted();
    void Responded(WebKitResponsePolicyDecision* decision);
    void LoadCommitted();
    void LoadFinished();

    // The encoding the page is shown in, as the engine names it; "" while a
    // document is on its way or its encoding is being decided.
    const std::string& Encoding() const { return encoding_; }
    // The user's choice for the page; "" when automatic.
    const std::string& Chosen() const { return chosen_; }
    // Shows the page in `charset` (a name the engine knows), or "" for
    // automatic: what the page declares, else detection. A page that a
    // form's data brought is read again only when the user agrees to send
    // the data again.
    void Choose(const std::string& charset);

private:
    // What a load of the page is.
    enum class Pass {
        Navigation,  // a document as the user asked for it: decided at its end
        Reread,      // the same document without an override: decided at its end
        Final,       // the same document in the encoding decided: nothing more
    };
    enum class State { Loading, Deciding, Decided };
    struct Question;

    // Asks the page what it was read in and, where that matters, for its
    // bytes; Decide follows with the answers.
    void Ask(Pass pass);
    void Decide(const Question& question);
    // Reads the page again in the chosen encoding: through the guess where
    // the page declares nothing, else through an override.
    void ApplyChoice();
    void SetGuess(const std::string& charset);
    // The guess for the pages of the current document's site.
    void LearnGuess(const std::string& charset);
    std::string Guess() const;
    // Loads the page again as `pass`.
    void ReadAgain(Pass pass, const char* override);
    void CancelQuestion();

    static void CharsetAnswered(GObject* view, GAsyncResult* result, void* question);
    static void BytesAnswered(GObject* resource, GAsyncResult* result, void* question);

    WebKitWebView* view_ = nullptr;
    State state_ = State::Decided;
    bool committed_ = true;               // the load in progress has its document
    Pass pass_ = Pass::Navigation;        // of the load in progress or last ended
    Pass nextPass_ = Pass::Navigation;    // of the next load to start
    std::string encoding_;
    std::string guessSite_;   // whose pages the guess was learnt from; "" the first guess
    bool declared_ = false;   // the document declares its encoding
    bool formPost_ = false;   // the document came from a form's data
    std::string override_;    // what the engine holds as override, "" none
    std::string chosen_;
    // The history entry and address the choice was made for; none until
    // the document on its way when it was made has come.
    GObjectRef<WebKitBackForwardListItem> choiceItem_;
    std::string choiceUrl_;
    bool choiceBound_ = false;
    int choiceTries_ = 0;     // readings in the chosen encoding asked for
    Question* question_ = nullptr;  // in flight, if any
};
