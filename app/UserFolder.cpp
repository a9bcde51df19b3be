#include "app/UserFolder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {
// The shared data lies here relative to the installed program's bin folder.
constexpr const char* kDataBesideBin = "../share/vornix";
// What the per-user folder links from the shared data: each theme under
// resources/, and the icons folder as a whole.
constexpr const char* kThemesFolder = "resources";
constexpr const char* kIconsFolder = "icons";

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

// A link of ours whose theme is gone from the installed data (an update
// removed it) would list a theme that cannot load.
void DropStaleLinks(const fs::path& installedThemes, const fs::path& userThemes)
{
    for (const fs::directory_entry& entry : fs::directory_iterator(userThemes)) {
        if (!entry.is_symlink()) continue;
        const fs::path target = fs::read_symlink(entry.path());
        if (target.parent_path() == installedThemes && !fs::exists(target)) fs::remove(entry.path());
    }
}
}  // namespace

std::optional<fs::path> InstalledDataFolder(const fs::path& executable)
{
    std::error_code error;
    const fs::path data = fs::weakly_canonical(executable.parent_path() / kDataBesideBin, error);
    if (error || !fs::is_directory(data / kThemesFolder, error)) return std::nullopt;
    return data;
}

void PrepareUserFolder(const fs::path& installed, const fs::path& user)
{
    const fs::path installedThemes = installed / kThemesFolder;
    const fs::path userThemes = user / kThemesFolder;
    fs::create_directories(userThemes);
    for (const fs::directory_entry& theme : fs::directory_iterator(installedThemes))
        if (theme.is_directory()) LinkInto(theme.path(), userThemes / theme.path().filename());
    DropStaleLinks(installedThemes, userThemes);
    if (fs::is_directory(installed / kIconsFolder)) LinkInto(installed / kIconsFolder, user / kIconsFolder);
}
