#pragma once

#include <string>

namespace eng::platform {

// Where the app keeps its files on this machine. The persistent data folder is
// --data-dir, else $XDG_DATA_HOME/zorvik, else ~/.local/share/zorvik; the user's video folder is
// --videos-dir, else $XDG_VIDEOS_DIR, else ~/Videos. Settled once at start-up by the host. The
// Pictures folder (the gallery's) is $XDG_PICTURES_DIR, else the one named in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config by default), else ~/Pictures; read on every call.
class Paths {
  public:
    struct Overrides {
        std::string dataDir;    // empty: from the environment
        std::string videosDir;  // empty: from the environment
    };

    static void configure(const Overrides& overrides);
    static const std::string& persistentDataPath();
    static const std::string& videosPath();
    static std::string picturesPath();

  private:
    static std::string resolveDataPath(const std::string& override);
    static std::string resolveVideosPath(const std::string& override);
};

}  // namespace eng::platform
