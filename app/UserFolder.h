#pragma once
// Where the program works. Run from the build tree it keeps the working
// directory it was started in. Installed (its bin folder has a
// "../share/vornix" beside it) it works in a folder of each user's own,
// "$XDG_DATA_HOME/vornix", whatever folder a launcher starts it in: there
// live setting.ini and a resources/ that links every installed theme beside
// the user's own theme folders.
#include <filesystem>
#include <optional>
#include <string>

// The installed program's shared data folder, or nothing in the build tree.
// `executable` is the program's own file.
std::optional<std::filesystem::path> InstalledDataFolder(const std::filesystem::path& executable);

// Makes `user` (UserDataDir() for the program) ready to work in with the data installed in `installed`:
// creates it, links each installed theme into it unless the user has a
// folder of that name there, points links left by an earlier install to the
// current one and drops links to themes no longer installed.
// Throws std::filesystem::filesystem_error when the folder cannot be made.
void PrepareUserFolder(const std::filesystem::path& installed, const std::filesystem::path& user);

// What the user is told, once, of a data folder that others may enter
// (MakeUserDataDir makes it private; an existing one's mode is the
// user's): "" when there is nothing to tell, or it was told of this mode
// before.
std::string DataFolderOpenNotice();
// The notice is on its way to the user: not told again while the folder
// keeps that mode.
void DataFolderOpenTold();
