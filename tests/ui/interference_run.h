#pragma once

#include <string>
#include <vector>

#include "tests/ui/interference_schedule.h"

namespace interference {

// What a run of schedules needs from outside: the installer of this build, release media that
// scripts/dist made with an installer of this platform that carries their list of files, the
// events awaiting a mend that are to be run all the same (ids of AwaitingMends), and the slow media:
// a folder for each seed whose schedule stalls a read, with that source as a pipe that the script's
// writer ends once told, and whether the system cancels a read that stalls.
struct Setup {
  std::wstring installer;
  std::wstring releaseMedia;
  std::vector<std::string> pendingToRun;
  std::wstring slowMedia;
  bool stalledReadsCancelled = false;
  bool Runs(const std::string& awaitedMend) const;
};

// What the driver saw and did, and every invariant that the run broke.
struct Report {
  std::vector<std::string> happened;
  std::vector<std::string> broken;
  std::vector<std::string> notRun;  // events that could not reach the installer, so tested nothing
};

// Builds the host and media the schedule names, runs the installer through it as a user answering
// each window while the events happen, checks the invariants, and runs the installer once more,
// undisturbed, on the same host.
Report RunSchedule(const Schedule& schedule, const Setup& setup);

}  // namespace interference
