#pragma once
// The data folder: the folder that holds "TOLMAR.GRP", found in a fixed list
// of places or, once, filled in a per-user folder from a "data" folder beside
// the program, a store installation, or a file the user drops onto the
// first-run window.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "overlay/hud.h"
#include "runtime/result.h"

namespace tolmar {

inline constexpr char GROUP_FILE_NAME[] = "TOLMAR.GRP";
// The one supported edition is exactly this long.
inline constexpr uint64_t SUPPORTED_GROUP_SIZE = 44'356'548;
inline constexpr int STORE_SEARCH_DEPTH = 3;
inline constexpr char STORE_ENTRY_WORD[] = "brax";

inline constexpr char NOT_A_GROUP_FILE[] = "THAT IS NOT A BRAX ZOLTA 3D GRP FILE.";
inline constexpr char NO_GROUP_FILE_IN_FOLDER[] = "NO TOLMAR.GRP IN THAT FOLDER.";
inline constexpr char MISSING_DATA_LINE[] =
    "TOLMAR.GRP not found. Put it in the current folder, use --data <folder>, or set TOLMAR_DATA.";

// Where the search looks, read once from the environment (tests make their own).
struct DataSearchPlaces {
  std::optional<std::string> data_option;     // "--data"
  std::optional<std::string> data_env;        // TOLMAR_DATA
  std::optional<std::string> program_folder;  // the folder of the program's file
  std::optional<std::string> per_user;        // per_user_data_folder()
  std::vector<std::string> store_roots;
};

DataSearchPlaces data_search_places(std::optional<std::string> data_option);

// $APPDATA, else $XDG_DATA_HOME, else $HOME/.local/share, joined with
// "Tolmarian"; none when none of them is set. Not created here.
std::optional<std::string> per_user_data_folder();
// The store libraries below $HOME, in search order.
std::vector<std::string> store_roots();
std::optional<std::string> program_folder();

// The candidates of the fixed list, in order.
std::vector<std::string> data_folder_candidates(const DataSearchPlaces& places);
bool folder_has_group_file(const std::string& folder);
std::optional<std::string> search_install_folders(const std::string& folder, int depth);
// None when the file is an acceptable archive, else the refusal to show.
std::optional<std::string> check_group_file(const std::string& path);
// The folder on success, else the system's error text.
Result<std::string> copy_group_file_to_folder(const std::string& folder, const std::string& source);
std::string path_display_text(const std::string& path);

// Why the "--data" folder cannot be the data folder (it is missing, not a
// folder, or holds no archive), or none when it holds the archive.
std::optional<std::string> data_option_refusal(const std::string& folder);

// The search without asking the user: the fixed list, the "data" folder
// copy, the store search. None when it found nothing.
std::optional<std::string> find_data_folder_quietly(const DataSearchPlaces& places);
// The whole search; ends the process when the "--data" folder is refused or
// there is no data and no way to ask for it (exit code 1), or when the user
// closes the first-run window (0).
std::string find_data_folder(std::optional<std::string> data_option);

// The path of TOLMAR_TEST_DROP once its time has come, else a dropped path.
std::optional<std::string> take_dropped_path();
// The first-run window's lines, with the error's sentences in red.
std::vector<PromptLine> first_run_prompt_lines(const std::string& error);

}  // namespace tolmar
