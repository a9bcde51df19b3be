#pragma once
// The engine's menu of a page in Japanese: its own items (back, forward,
// stop, copy, open the link in a new tab, ...) carry our texts, whatever
// the engine's translation has for them.
typedef struct _WebKitWebView WebKitWebView;

// For `view`'s whole life.
void UseJapaneseContextMenu(WebKitWebView* view);
