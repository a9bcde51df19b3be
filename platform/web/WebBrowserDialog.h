#pragma once
// A page's own dialog (alert, confirm, prompt, or the question before it is
// left), waiting for the user's answer while the page waits. The page goes
// on once it is answered; one that is dropped unanswered is answered as
// cancelled: confirm() gives false, prompt() null, and the page is not left.
#include <functional>
#include <string>

typedef struct _WebKitScriptDialog WebKitScriptDialog;

class TScriptDialog {
public:
    enum class Kind { Alert, Confirm, Prompt, BeforeUnload };

    // Takes a reference on the engine's dialog, which waits for Answer.
    explicit TScriptDialog(WebKitScriptDialog* dialog);
    ~TScriptDialog();
    TScriptDialog(const TScriptDialog&) = delete;
    TScriptDialog& operator=(const TScriptDialog&) = delete;

    Kind DialogKind() const { return kind_; }
    // The page's message; "" before the page is left (the engine gives the
    // page no words there).
    const std::string& Message() const { return message_; }
    // The text a prompt starts with.
    const std::string& DefaultText() const { return defaultText_; }
    bool Answered() const { return dialog_ == nullptr; }

    // OK (or leaving the page) with `ok`, else cancel; `text` is what a
    // prompt gives back on OK. Only the first answer counts.
    void Answer(bool ok, const std::string& text = "");

    // Told the answer once it is given (the browser's own business).
    std::function<void(bool ok)> OnAnswer;

private:
    WebKitScriptDialog* dialog_;
    Kind kind_;
    std::string message_, defaultText_;
};
