/*
 * Checks two path helpers for track files. JoinArguments puts back single blanks between
 * command-line words split apart at spaces. ResolveTrackPath maps a given name against a program
 * folder and a default file name.
 */
#include "shell/track_path.h"

#include <gtest/gtest.h>

namespace {

TEST(JoinArgumentsTest, RestoresBlanksBetweenWords) {
  EXPECT_EQ(JoinArguments({}), "");
  EXPECT_EQ(JoinArguments({"/tmp/My"}), "/tmp/My");
  EXPECT_EQ(JoinArguments({"/tmp/My", "Tracks/main", "line.trk"}), "/tmp/My Tracks/main line.trk");
}

TEST(ResolveTrackPathTest, BareNamesAndFloppyDrivesGoToTheProgramFolder) {
  struct Case {
    std::string Given, Resolved;
  };
  // Bare names get the folder prefix. Paths on the A: or B: drive, in either letter case, give the
  // default file in that folder. Other relative and absolute paths come back unchanged.
  const Case cases[] = {
      {"main.trk", "/opt/cv/main.trk"},       {"a:\\lines\\main.trk", "/opt/cv/default.trk"},
      {"B:main.trk", "/opt/cv/default.trk"},  {"/home/d/main.trk", "/home/d/main.trk"},
      {"tracks/main.trk", "tracks/main.trk"}, {"C:\\tracks\\main.trk", "C:\\tracks\\main.trk"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolveTrackPath(c.Given, "/opt/cv/", "default.trk"), c.Resolved) << c.Given;
}

}  // namespace
