#pragma once
// Whether a file that was opened is the one its name says, and not another
// reached through a link. On Windows a link opened with
// FILE_FLAG_OPEN_REPARSE_POINT is the link itself, and is where its name
// says. Under Wine a Unix symbolic link is followed whatever the flags: the
// handle is the target's, and only its final path tells (a link to
// ..\out\victim.txt reports C:\...\out\victim.txt). So the handle's
// final path must be its folder's final path and its own name; a folder
// reached through a link (a Steam library behind one, a game folder moved to
// another drive) keeps working, since the folder's own final path follows it.
#include <windows.h>

#include <map>
#include <optional>
#include <string>

// The final paths of folders, asked of the system once each.
struct folder_final_paths {
    std::map<std::wstring, std::optional<std::wstring>> known;  // by full path as given
};

// Whether `handle`, opened as `path` (a full path), is the entry of that
// name in that folder.
bool is_where_named(HANDLE handle, const std::wstring& path, folder_final_paths& folders);
