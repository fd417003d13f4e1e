#include "store/comments_file.h"

#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/track_file_format.h"
#include "store/whole_file/path_field.h"

void SetCommentsFile(Corvane3Data& store, TerritoryData& territory, const std::string& path) {
  constexpr std::size_t kLimit = path_field::Limit(sizeof territory.CommentsFile);
  if (path_field::Fits(path, kLimit)) {
    SetFieldText(territory.CommentsFile, path);
    store.WholeCommentsPath.clear();
    return;
  }
  // Only a mark: whoever opens or shows the comments takes the whole path from the store. A name too long
  // for the field is ended on a whole character, so that the mark still reads as text.
  const std::string name = PathFileName(path);
  SetFieldText(territory.CommentsFile, path_field::WholeCharactersIn(name, kLimit));
  store.WholeCommentsPath = path;
}

std::string WholeCommentsName(const Corvane3Data& store, const std::string& field) {
  if (!store.WholeCommentsPath.empty() && !field.empty() && field == FieldText(store.GetTerritoryData().CommentsFile))
    return store.WholeCommentsPath;
  return field;
}

std::string CommentsFilePath(const Corvane3Data& store, const std::string& field) {
  const std::string name = WholeCommentsName(store, field);
  // A name with a folder of its own is a path as it stands (relative to the working folder, as the track file's
  // own path then is); a bare name lies beside the track file.
  if (name.empty() || name.find('/') != std::string::npos) return name;
  const std::string track = FieldText(store.TrackFilePath);
  return track.empty() ? name : PathFolder(track) + name;
}
