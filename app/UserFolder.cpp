#include "app/UserFolder.h"

#include <cstdio>
#include <system_error>

#include "app/Settings.h"
#include "app/StartUp.h"
#include "platform/store/Registry.h"

namespace fs = std::filesystem;

namespace {
// The shared data lies here relative to the installed program's bin folder.
constexpr const char* kDataBesideBin = "../share/vornix";
// Earlier installs linked their icons folder too; the icons are compiled
// into the program now.
constexpr const char* kRetiredIconsLink = "icons";
// The mode of the data folder the user was last told of, in octal.
constexpr const char* kToldModeValue = "OpenDataFolderTold";

// The data folder's mode in octal, as chmod takes it.
std::string ModeText(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%03o", mode & 0777);
    return text;
}

std::string ToldMode()
{
    TRegistry registry;
    return registry.OpenKeyReadOnly(kStartUpKey) ? registry.ReadString(kToldModeValue) : std::string();
}

// Makes `link` point at `target` unless the user keeps a real file or
// folder of that name there.
void LinkInto(const fs::path& target, const fs::path& link)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(link, error);
    if (fs::is_symlink(status)) {
        if (fs::read_symlink(link, error) == target) return;
        fs::remove(link);
    } else if (fs::exists(status)) {
        return;
    }
    fs::create_directory_symlink(target, link);
}

// Whether `link` is a link of ours into `installed` whose target is gone.
bool StaleLinkInto(const fs::path& link, const fs::path& installed)
{
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(link, error))) return false;
    const fs::path target = fs::read_symlink(link, error);
    return !error && target.parent_path() == installed && !fs::exists(target, error);
}

// A link of ours whose theme is gone from the installed data (an update
// removed it) would list a theme that cannot load.
void DropStaleLinks(const fs::path& installedThemes, const fs::path& userThemes)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(userThemes))
        if (StaleLinkInto(entry.path(), installedThemes)) fs::remove(entry.path());
}
}  // namespace

std::optional<fs::path> InstalledDataFolder(const fs::path& executable)
{
    std::error_code error;
    const fs::path data = fs::weakly_canonical(executable.parent_path() / kDataBesideBin, error);
    if (error || !fs::is_directory(data / kThemesFolder, error)) return std::nullopt;
    return data;
}

std::string DataFolderOpenNotice()
{
    const unsigned mode = UserDataDirMode();
    if (!(mode & 077) || ToldMode() == ModeText(mode)) return "";
    return "データフォルダー " + UserDataDir() + " は、ほかのユーザーも開けるアクセス権 (" + ModeText(mode) +
           ") になっています。Cookie や履歴、開いていたタブを自分だけのものにするには、アクセス権を 700 にしてください "
           "(chmod 700)。";
}

void DataFolderOpenTold()
{
    TRegistry registry;
    registry.OpenKey(kStartUpKey, true);
    registry.WriteString(kToldModeValue, ModeText(UserDataDirMode()));
}

void PrepareUserFolder(const fs::path& installed, const fs::path& user)
{
    const fs::path installedThemes = installed / kThemesFolder;
    const fs::path userThemes = user / kThemesFolder;
    fs::create_directories(userThemes);
    for (const fs::directory_entry& theme : fs::directory_iterator(installedThemes))
        if (theme.is_directory()) LinkInto(theme.path(), userThemes / theme.path().filename());
    DropStaleLinks(installedThemes, userThemes);
    if (StaleLinkInto(user / kRetiredIconsLink, installed)) fs::remove(user / kRetiredIconsLink);
}
