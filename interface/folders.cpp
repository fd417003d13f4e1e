/*
 * Validates and keeps the folder in which an interface channel exchanges its files. A folder is
 * accepted only when it is not empty, fits the field without its trailing "/", and takes a probe
 * file that can be created and removed. It is then stored with exactly one trailing "/", beside
 * the channel's log switch.
 */
#include "interface/folders.h"

#include <fcntl.h>
#include <unistd.h>

#include "store/corvane3_data.h"
#include "store/fixed_text.h"
#include "store/whole_file/path_field.h"

namespace xfer {

std::string FolderWithSeparator(std::string_view typed) {
  std::string folder(typed);
  // An empty folder becomes "/"; "data" becomes "data/", and "data/" stays as it is.
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool FolderIsWritable(const std::string& folder) {
  const std::string probe = FolderPath(folder, kFolderProbeFile);
  // An empty probe path counts as unwritable.
  if (probe.empty()) return false;
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

bool CheckInterfaceFolder(Corvane3Data& store, Channel channel, std::string_view typed) {
  // Kept with a "/" added: the folder as typed may fill the field but for that and the terminator.
  const std::string_view given = typed.ends_with('/') ? typed.substr(0, typed.size() - 1) : typed;
  // "data/" is measured as "data", so the trailing "/" never costs a character of the 98.
  if (!path_field::Fits(given, kFolderChars)) {
    const char* what = channel == Channel::CTCControl ? "CTC folder" : "External I/O folder";
    store.ShowMessage(path_field::TooLongMessage(what, given, kFolderChars), MessageIcon::Error);
    return false;
  }
  // An empty folder would mean the filesystem's root, which is never the folder meant.
  if (!typed.empty() && FolderIsWritable(FolderWithSeparator(typed))) return true;
  store.ShowMessage(kFolderRefused, MessageIcon::Error);
  return false;
}

void StoreInterfaceFolder(Corvane3Data& store, Channel channel, std::string_view typed, bool logOn) {
  const std::string folder = FolderWithSeparator(typed);
  OptionData options = store.GetOptionData();
  if (channel == Channel::CTCControl) {
    // Channel::CTCControl sets the CTC fields, and any other channel sets the external I/O fields.
    SetFieldText(options.CTCFolder, folder);
    options.CTCLogOn = logOn ? 1 : 0;
  } else {
    SetFieldText(options.EIOFolder, folder);
    options.EIOLogOn = logOn ? 1 : 0;
  }
  store.UpdateOptionData(options);
}

}  // namespace xfer
