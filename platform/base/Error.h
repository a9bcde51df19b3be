#pragma once
// The platform's error: every failing platform call throws one, carrying the
// message text the user sees in the application's error box.
#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// The platform's message texts, in one place.
namespace PlatformMessages {
// "ファイル "%s" は開けません。%s": the path and the system's reason.
std::string FileOpen(const std::string& path, const std::string& reason);
inline constexpr const char* InvalidBitmap = "ビットマップイメージが不正です";
// InvalidBitmap, and on a line of its own the file it was read from.
std::string InvalidBitmapIn(const std::string& path);
// "'%s' は整数ではありません"
std::string NotAnInteger(const std::string& text);
// "%s に書き込めません"
std::string CannotWrite(const std::string& file);
inline constexpr const char* InvalidImageSize = "イメージサイズが正しくありません";
// "コンポーネント名に ''%s'' は使えません"
std::string InvalidComponentName(const std::string& name);
// "コンポーネント名 %s はすでに使われています"
std::string DuplicateComponentName(const std::string& name);
// The system's reason for a failed file operation, as the platform words it.
std::string SystemReason(int errnum);

// The shell's favorites dialogs.
inline constexpr const char* FavoritesNotSet = "お気に入りフォルダの場所が設定されていません。";
inline constexpr const char* NoAddress = "アドレスのないページはお気に入りに追加できません。";
// "お気に入りフォルダ "%s" が見つかりません。"
std::string FavoritesNotFound(const std::string& path);
inline constexpr const char* EmptyName = "名前を入力してください。";
inline constexpr const char* DotName = "\".\" と \"..\" は名前に使えません。";
inline constexpr const char* InvalidNameChar =
    "名前に次の文字や制御文字は使えません:\n\\ / : * ? \" < > |";
inline constexpr const char* NameTooLong = "名前が長すぎます。";
inline constexpr const char* OutsideFavorites = "お気に入りフォルダの外は指定できません。";
// ""%s" という名前のファイルまたはフォルダはすでにあります。"
std::string NameTaken(const std::string& name);
inline constexpr const char* MoveIntoItself = "フォルダをそのフォルダ自身の中へは移動できません。";
// ""%s" はサポートされていません。"
std::string Unsupported(const std::string& name);

// The history's database.
// "履歴のファイル "%s" は壊れていたため "%s" に移し、新しい履歴を始めました。"
std::string HistoryMovedAside(const std::string& path, const std::string& aside);
// "履歴のファイル "%s" を使えません。%s": the path and the reason.
std::string HistoryUnusable(const std::string& path, const std::string& reason);
}  // namespace PlatformMessages
