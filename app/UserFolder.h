#pragma once
// Where the program works. Run from the build tree it keeps the working
// directory it was started in. Installed (its bin folder has a
// "../share/vornix" beside it) it works in a folder of each user's own,
// "$XDG_DATA_HOME/vornix", whatever folder a launcher starts it in: there
// live setting.ini and a resources/ that links every installed theme beside
// the user's own theme folders.
#include <filesystem>
#include <optional>

// The installed program's shared data folder, or nothing in the build tree.
// `executable` is the program's own file.
std::optional<std::filesystem::path> InstalledDataFolder(const std::filesystem::path& executable);

// Makes `user` (UserDataDir() for the program) ready to work in with the data installed in `installed`:
// creates it, links each installed theme into it unless the user has a
// folder of that name there, points links left by an earlier install to the
// current one and drops links to themes no longer installed.
// Throws std::filesystem::filesystem_error when the folder cannot be made.
void PrepareUserFolder(const std::filesystem::path& installed, const std::filesystem::path& user);
