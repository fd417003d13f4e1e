// Where a territory's comments file is. Its path is the track file's with
// ".txt", and the territory record keeps it in a field of 120 bytes. A path
// that does not fit (a track file deep in folders) is kept whole by the store
// instead, and the field holds only the file's name: enough to mark that the
// territory has comments (the track file carries their text exactly when the
// field is not empty), never a cut path that would name another file.
#pragma once

#include <string>

#include "store/records.h"

class Corvane3Data;

// Gives the territory the comments file at `path`: the record's field, and the store's whole path where the
// field cannot keep it. The record is the caller's to store.
void SetCommentsFile(Corvane3Data& store, TerritoryData& territory, const std::string& path);

// The comments file a record's field names, as the user is shown it: the store's whole path when the field
// holds the loaded territory's mark for it, else the field's text.
std::string WholeCommentsName(const Corvane3Data& store, const std::string& field);

// The comments file to open for a record's field: a relative name lies beside the territory's track file.
std::string CommentsFilePath(const Corvane3Data& store, const std::string& field);
