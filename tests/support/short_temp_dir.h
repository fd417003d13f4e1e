// A temporary folder for a Qt test, in a short folder of its own whatever the
// machine's TMPDIR (short_folder.h says why).
#pragma once

#include <QString>
#include <QTemporaryDir>

#include "tests/support/short_folder.h"

class ShortTempDir : public QTemporaryDir {
 public:
  ShortTempDir() : QTemporaryDir(QString::fromStdString(ShortFolderPattern())) {}
};
