// The command menu's encoding submenu: automatic detection, or one
// encoding chosen for the active tab's page.
#include <iterator>

#include "app/MAIN.h"
#include "browsing/CHILDWIN.h"
#include "platform/web/Charset.h"

namespace {

// The items after 自動選択, with the encoding each shows the page in, as
// the engine names it; an item's Tag is its row here.
struct EncodingItem {
    const char* name;
    const char* caption;
    const char* charset;
};
constexpr EncodingItem kEncodingItems[] = {
    {"EncodingUTF8", "UTF-8", "UTF-8"},
    {"EncodingShiftJIS", "日本語 (Shift_JIS)", "Shift_JIS"},
    {"EncodingEUCJP", "日本語 (EUC-JP)", "EUC-JP"},
    {"EncodingISO2022JP", "日本語 (ISO-2022-JP)", "ISO-2022-JP"},
    {"EncodingWindows1252", "西ヨーロッパ言語 (Windows-1252)", "windows-1252"},
};
// The Tag of 自動選択.
constexpr int kAutomatic = -1;

}  // namespace

void TMainForm::BuildEncodingMenu()
{
    auto add = [this](const char* name, const char* caption, int tag) {
        TMenuItem* item = Create<TMenuItem>(this, caption);
        item->SetName(name);
        item->Tag = tag;
        item->SetRadioItem(tag != kAutomatic);
        item->SetCheckable(true);
        item->OnClick = [this](TObject* s) { EncodingClick(s); };
        E1->Add(item);
    };
    add("EncodingAuto", "自動選択", kAutomatic);
    TMenuItem* line = Create<TMenuItem>(this, "-");
    line->SetName("EncodingLine");
    E1->Add(line);
    for (int i = 0; i < static_cast<int>(std::size(kEncodingItems)); ++i)
        add(kEncodingItems[i].name, kEncodingItems[i].caption, i);
}

void TMainForm::ShowEncodingChecks()
{
    TIEWindow* view = ActiveView();
    const std::string used = view ? view->WebBrowser1.Encoding() : "";
    const bool automatic = view && view->WebBrowser1.ChosenEncoding().empty();
    for (TMenuItem* item : E1->Items()) {
        if (item->IsSeparator()) continue;
        item->SetEnabled(view != nullptr);
        item->SetChecked(item->Tag == kAutomatic ? automatic
                                                 : !used.empty() && SameCharset(used, kEncodingItems[item->Tag].charset));
    }
}

void TMainForm::EncodingClick(TObject* Sender)
{
    TIEWindow* view = ActiveView();
    if (!view) return;
    const int tag = static_cast<TMenuItem*>(Sender)->Tag;
    view->WebBrowser1.SetEncoding(tag == kAutomatic ? "" : kEncodingItems[tag].charset);
}
