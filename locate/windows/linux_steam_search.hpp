#pragma once
// The game's folder through the player's Linux Steam client, for a kit run
// under Wine or Proton (the Steam Deck, Linux desktops): the folder Proton
// names, then the libraries of each Linux Steam root (locate/linux_steam.hpp
// gives the order). It never writes into a Steam folder. It appends its own
// lines to install_log.log, after the Steam search's.
#include <optional>
#include <string>
#include <vector>

#include "common/installer_config.hpp"

struct linux_search_result {
    std::optional<std::wstring> folder;
    std::vector<std::wstring> roots_tried;           // the Steam folders that were there, as Windows paths
    std::vector<std::wstring> libraries_unreadable;  // listed by Steam, but not there to read
};

// Never raises: a Steam file that does not read is passed over, and logged.
linux_search_result search_linux_steam(const installer_config& config);
