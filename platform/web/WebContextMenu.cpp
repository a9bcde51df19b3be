/*
 * Relabels the engine's page menu each time it is about to open. A handler on the view's
 * "context-menu" signal walks the menu and its submenus, looks up each item's stock action in a
 * constant table and swaps the item for one with the same action and our text. The action stays
 * the engine's, so choosing an item still does what the engine does for it; no state is kept
 * between menus.
 */
#include "platform/web/WebContextMenu.h"

#include <utility>

#include <webkit2/webkit2.h>

namespace {

// The engine's items and our texts for them. A window a page opens becomes
// a tab here, so the items that open one say so. Items with a menu of their
// own (input methods, fonts) keep it.
constexpr std::pair<WebKitContextMenuAction, const char*> kTexts[] = {
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK, "リンクを開く"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW, "リンクを新しいタブで開く"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK, "リンク先を保存"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD, "リンクのアドレスをコピー"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW, "画像を新しいタブで開く"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK, "画像を保存"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_TO_CLIPBOARD, "画像をコピー"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_IMAGE_URL_TO_CLIPBOARD, "画像のアドレスをコピー"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW, "フレームを新しいタブで開く"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, "戻る"},
    {WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD, "進む"},
    {WEBKIT_CONTEXT_MENU_ACTION_STOP, "中止"},
    {WEBKIT_CONTEXT_MENU_ACTION_RELOAD, "再読み込み"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY, "コピー"},
    {WEBKIT_CONTEXT_MENU_ACTION_CUT, "切り取り"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE, "貼り付け"},
    {WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT, "テキストとして貼り付け"},
    {WEBKIT_CONTEXT_MENU_ACTION_DELETE, "削除"},
    {WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL, "すべて選択"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI, "絵文字を挿入"},
    {WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND, "候補がありません"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING, "スペルを無視"},
    {WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING, "スペルを辞書に追加"},
    {WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR, "文法を無視"},
    {WEBKIT_CONTEXT_MENU_ACTION_BOLD, "太字"},
    {WEBKIT_CONTEXT_MENU_ACTION_ITALIC, "斜体"},
    {WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE, "下線"},
    {WEBKIT_CONTEXT_MENU_ACTION_OUTLINE, "アウトライン"},
    {WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT, "要素を調査"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW, "動画を新しいタブで開く"},
    {WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW, "音声を新しいタブで開く"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_VIDEO_LINK_TO_CLIPBOARD, "動画のアドレスをコピー"},
    {WEBKIT_CONTEXT_MENU_ACTION_COPY_AUDIO_LINK_TO_CLIPBOARD, "音声のアドレスをコピー"},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_CONTROLS, "コントロールを表示"},
    {WEBKIT_CONTEXT_MENU_ACTION_TOGGLE_MEDIA_LOOP, "繰り返し再生"},
    {WEBKIT_CONTEXT_MENU_ACTION_ENTER_VIDEO_FULLSCREEN, "全画面表示"},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PLAY, "再生"},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_PAUSE, "一時停止"},
    {WEBKIT_CONTEXT_MENU_ACTION_MEDIA_MUTE, "消音"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK, "動画を保存"},
    {WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK, "音声を保存"},
};

// Null for an action the table lacks, which PutTexts takes as leave the item alone: separators and
// items without a stock action end up here too.
const char* TextOf(WebKitContextMenuAction action)
{
    for (const auto& [known, text] : kTexts)
        if (known == action) return text;
    return nullptr;
}

void PutTexts(WebKitContextMenu* menu)
{
    // The count can be read once because each item taken out is replaced by one at the same place.
    const guint count = webkit_context_menu_get_n_items(menu);
    for (guint i = 0; i < count; ++i) {
        WebKitContextMenuItem* item = webkit_context_menu_get_item_at_position(menu, i);
        // An item with a submenu is not replaced, since a new item made from its action would come
        // without that submenu; only the items inside are relabelled.
        if (WebKitContextMenu* submenu = webkit_context_menu_item_get_submenu(item)) {
            PutTexts(submenu);
            continue;
        }
        const char* text = TextOf(webkit_context_menu_item_get_stock_action(item));
        if (!text) continue;
        // The action is read from the old item before it is removed, as the menu's reference may
        // be the last one and the item may be gone afterwards. The new item is floating, and the
        // menu takes it over on insertion.
        WebKitContextMenuItem* ours =
            webkit_context_menu_item_new_from_stock_action_with_label(webkit_context_menu_item_get_stock_action(item), text);
        webkit_context_menu_remove(menu, item);
        // Putting it back at i keeps the order and the loop's index right: with items A, B, C and
        // i = 1, removing B moves C to 1, and the insertion moves it back to 2.
        webkit_context_menu_insert(menu, ours, static_cast<gint>(i));
    }
}

}  // namespace

void UseJapaneseContextMenu(WebKitWebView* view)
{
    g_signal_connect(view, "context-menu",
                     G_CALLBACK(+[](WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*, gpointer) {
                         PutTexts(menu);
                         // TRUE would keep the menu from being shown at all.
                         return FALSE;  // and the engine shows it
                     }),
                     nullptr);
}
