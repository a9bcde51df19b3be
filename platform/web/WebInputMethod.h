#pragma once
// The input method of a web view: the toolkit's own (IBus, fcitx5, XIM or
// the simple one, as the desktop chooses), tied to the view's top-level
// window rather than to the view's own window.
//
// Why not the engine's: it hands the input method the view's own window,
// and XIM needs an X window of it, which turns the view's window into a
// native one once a text field in the page has the focus. On the engine's
// drawing path without GL a view whose window became native is never drawn
// again (it stays white). The top-level window is native from the start,
// so nothing changes under the view; the caret's place is given in the top
// level's coordinates.
typedef struct _WebKitWebView WebKitWebView;

// Gives `view` such an input method, for the view's whole life.
void UseWindowInputMethod(WebKitWebView* view);
