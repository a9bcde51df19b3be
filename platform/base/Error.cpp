/*
 * Builds the user's message texts by joining fixed Japanese wording with the names and paths
 * given, which go in unchanged. SystemReason turns an error number into a text that can serve as
 * the reason in FileOpen or HistoryUnusable; these append it directly, without a blank, so a
 * reason should be a sentence of its own.
 */
#include "platform/base/Error.h"

#include <cerrno>
#include <cstring>

namespace PlatformMessages {

std::string FileOpen(const std::string& path, const std::string& reason)
{
    return "ファイル \"" + path + "\" は開けません。" + reason;
}

std::string InvalidBitmapIn(const std::string& path)
{
    // The std::string comes first because two plain character pointers cannot be joined with +.
    return std::string(InvalidBitmap) + "\nファイル \"" + path + "\"";
}

std::string NotAnInteger(const std::string& text)
{
    return "'" + text + "' は整数ではありません";
}

std::string CannotWrite(const std::string& file)
{
    return file + " に書き込めません";
}

std::string InvalidComponentName(const std::string& name)
{
    return "コンポーネント名に ''" + name + "'' は使えません";
}

std::string DuplicateComponentName(const std::string& name)
{
    return "コンポーネント名 " + name + " はすでに使われています";
}

std::string SystemReason(int errnum)
{
    // The reasons users of the program know from the system it was made for.
    switch (errnum) {
    case ENOENT: return "指定されたファイルが見つかりません。";
    case ENOTDIR: return "指定されたパスが見つかりません。";
    case EACCES:
    case EPERM:
    // A folder where a file was expected reads as access denied, like a missing permission.
    case EISDIR: return "アクセスが拒否されました。";
    case EROFS: return "メディアは書き込み禁止になっています。";
    case ENOSPC: return "ディスクに十分な空き領域がありません。";
    // Any other number gets the C library's text, in the language of the current locale.
    default: return std::strerror(errnum);
    }
}

std::string FavoritesNotFound(const std::string& path)
{
    return "お気に入りフォルダ \"" + path + "\" が見つかりません。";
}

std::string NameTaken(const std::string& name)
{
    return "\"" + name + "\" という名前のファイルまたはフォルダはすでにあります。";
}

std::string Unsupported(const std::string& name)
{
    return "\"" + name + "\" はサポートされていません。";
}

std::string HistoryMovedAside(const std::string& path, const std::string& aside)
{
    return "履歴のファイル \"" + path + "\" は壊れていたため \"" + aside + "\" に移し、新しい履歴を始めました。";
}

std::string HistoryUnusable(const std::string& path, const std::string& reason)
{
    return "履歴のファイル \"" + path + "\" を使えません。" + reason;
}

}  // namespace PlatformMessages
