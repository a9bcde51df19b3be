/*
 * Holds a WebKit script dialog open until it gets an answer. The constructor copies the texts out,
 * so they stay readable after Answer has let the dialog go. Answer passes the result to the
 * engine, closes the dialog and then tells OnAnswer; the destructor goes the same way with a
 * refusal.
 */
#include "platform/web/WebBrowserDialog.h"

#include <utility>

#include <webkit2/webkit2.h>

namespace {
TScriptDialog::Kind KindOf(WebKitScriptDialog* dialog)
{
    switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        return TScriptDialog::Kind::Confirm;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
        return TScriptDialog::Kind::Prompt;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
        return TScriptDialog::Kind::BeforeUnload;
    case WEBKIT_SCRIPT_DIALOG_ALERT:
    default:
        return TScriptDialog::Kind::Alert;
    }
}
}  // namespace

TScriptDialog::TScriptDialog(WebKitScriptDialog* dialog)
    : dialog_(webkit_script_dialog_ref(dialog)), kind_(KindOf(dialog))
{
    if (kind_ != Kind::BeforeUnload) {
        const char* message = webkit_script_dialog_get_message(dialog);
        message_ = message ? message : "";
    }
    if (kind_ == Kind::Prompt) {
        const char* text = webkit_script_dialog_prompt_get_default_text(dialog);
        defaultText_ = text ? text : "";
    }
}

TScriptDialog::~TScriptDialog()
{
    Answer(false);
}

void TScriptDialog::Answer(bool ok, const std::string& text)
{
    // Emptied first, so that a nested or later call, the destructor's included, finds nothing to
    // answer.
    WebKitScriptDialog* dialog = std::exchange(dialog_, nullptr);
    if (!dialog) return;
    if (kind_ == Kind::Confirm || kind_ == Kind::BeforeUnload) webkit_script_dialog_confirm_set_confirmed(dialog, ok);
    // On cancel no text is set, which is what makes prompt() give null.
    if (kind_ == Kind::Prompt && ok) webkit_script_dialog_prompt_set_text(dialog, text.c_str());
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
    // Moved into a local, the callback runs at most once, and no member is touched after it.
    if (const std::function<void(bool)> told = std::move(OnAnswer)) told(ok);
}
