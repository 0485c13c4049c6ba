// interference_hunter [--seed N]... [--list | --stalled-sources] <installer.exe>
// Runs the installer through seeded schedules of other programs' actions and checks each run by
// invariants. The seeds are those of --seed, else INTERFERENCE_SEEDS ("N": 1 to N; "A-B": A to B),
// else the fixed set below; --list prints their schedules without running them, --stalled-sources
// the seeds whose schedule stalls a read, each with that source relative to the media ("seed path",
// with slashes), for the script to make their slow media. INTERFERENCE_RELEASE_MEDIA names the
// release media (required); INTERFERENCE_SLOW_MEDIA the slow media, with the pipe "for-ever" that
// never answers beside the seeds' folders; INTERFERENCE_PENDING ("all" or ids separated by commas) runs event kinds
// that await their mend; INTERFERENCE_VERBOSE prints what each passing schedule did too; INTERFERENCE_REPLAY is the
// command that the report of a failed schedule tells to run again.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/drive/installer_windows.h"
#include "tests/ui/host_state.h"
#include "tests/ui/interference_run.h"
#include "tests/ui/interference_schedule.h"

namespace {

using namespace interference;

std::string Setting(const wchar_t* name) { return Narrow(ui_test::ScriptSetting(name).value_or(L"")); }

std::vector<std::uint64_t> SeedRange(const std::string& text) {
  const std::size_t dash = text.find('-');
  const std::uint64_t first = dash == std::string::npos ? 1 : std::strtoull(text.c_str(), nullptr, 10);
  const std::uint64_t last = std::strtoull(text.c_str() + (dash == std::string::npos ? 0 : dash + 1), nullptr, 10);
  std::vector<std::uint64_t> seeds;
  for (std::uint64_t seed = first; seed <= last; ++seed) seeds.push_back(seed);
  return seeds;
}

// The fixed set of every run, within the few minutes that a layer may take: the first seeds, and
// seeds from wider hunts whose schedules are rare among them (a close request while a failure is
// shown: about one in sixty; the end of the session at the exit question, the failure message and
// the completion window: 74, 100, 43; the install button clicked from outside under the exit
// question and the hidden finish button pressed under the failure message: 62, 70).
std::vector<std::uint64_t> DefaultSeeds() {
  std::vector<std::uint64_t> seeds = SeedRange("38");
  seeds.insert(seeds.end(), {107, 166, 74, 100, 43, 62, 70});
  return seeds;
}

std::vector<std::string> PendingToRun(const std::string& names) {
  std::vector<std::string> ids;
  for (const AwaitingMend& row : AwaitingMends()) {
    if (names == "all" || ("," + names + ",").find("," + std::string(row.id) + ",") != std::string::npos) {
      ids.push_back(row.id);
    }
  }
  return ids;
}

void PrintStalledSources(const std::vector<std::uint64_t>& seeds) {
  for (const std::uint64_t seed : seeds) {
    const Schedule schedule = DrawSchedule(seed);
    if (!schedule.stall) continue;
    std::string source = Narrow(StalledSource(schedule));
    std::replace(source.begin(), source.end(), '\\', '/');
    std::printf("%llu %s\n", static_cast<unsigned long long>(seed), source.c_str());
  }
}

// Why a schedule that stalls a read cannot run: its seed's slow media are missing, or were read by
// an earlier run of the same seed (a pipe delivers once); nothing when it can.
std::optional<std::string> WhyNoStall(const Schedule& schedule, const Setup& setup,
                                      std::set<std::uint64_t>& stalledSeedsRun) {
  if (!schedule.stall) return std::nullopt;
  if (setup.slowMedia.empty()) return "the stalled read: no slow media (INTERFERENCE_SLOW_MEDIA)";
  if (!stalledSeedsRun.insert(schedule.seed).second)
    return "the stalled read: its pipe was read by the seed's first run";
  return std::nullopt;
}

void PrintReport(const Schedule& schedule, const Report& report) {
  for (const std::string& line : Describe(schedule)) std::printf("  schedule: %s\n", line.c_str());
  for (const std::string& line : report.happened) std::printf("  seen: %s\n", line.c_str());
  for (const std::string& line : report.broken) std::printf("  BROKEN: %s\n", line.c_str());
}

void PrintFailure(const Schedule& schedule, const Report& report, const std::string& replay) {
  std::printf("seed %llu: FAILED\n", static_cast<unsigned long long>(schedule.seed));
  PrintReport(schedule, report);
  std::printf("  replay: %s --seed %llu\n", replay.c_str(), static_cast<unsigned long long>(schedule.seed));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::uint64_t> seeds;
  bool listOnly = false;
  bool stalledSourcesOnly = false;
  Setup setup;
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--seed" && i + 1 < argc) {
      seeds.push_back(std::wcstoull(argv[++i], nullptr, 10));
    } else if (argument == L"--list") {
      listOnly = true;
    } else if (argument == L"--stalled-sources") {
      stalledSourcesOnly = true;
    } else {
      setup.installer = argument;
    }
  }
  if (seeds.empty()) {
    const std::string range = Setting(L"INTERFERENCE_SEEDS");
    seeds = range.empty() ? DefaultSeeds() : SeedRange(range);
  }
  if (stalledSourcesOnly) {
    PrintStalledSources(seeds);
    return 0;
  }
  if (listOnly) {
    for (const std::uint64_t seed : seeds) {
      std::printf("seed %llu:\n", static_cast<unsigned long long>(seed));
      for (const std::string& line : Describe(DrawSchedule(seed))) std::printf("  %s\n", line.c_str());
    }
    return 0;
  }
  setup.releaseMedia = ui_test::ScriptSetting(L"INTERFERENCE_RELEASE_MEDIA").value_or(L"");
  if (setup.installer.empty() || setup.releaseMedia.empty()) {
    std::fputs("usage: interference_hunter [--seed N]... <installer.exe>, with INTERFERENCE_RELEASE_MEDIA set\n",
               stderr);
    return 2;
  }
  const std::string pending = Setting(L"INTERFERENCE_PENDING");
  setup.pendingToRun = PendingToRun(pending);
  setup.slowMedia = ui_test::ScriptSetting(L"INTERFERENCE_SLOW_MEDIA").value_or(L"");
  if (!setup.slowMedia.empty()) {
    setup.stalledReadsCancelled = ui_test::SystemCancelsAStalledReadOf(setup.slowMedia + L"\\for-ever");
  }
  std::string replay = Setting(L"INTERFERENCE_REPLAY");
  if (replay.empty()) replay = "interference_hunter";
  if (!pending.empty()) replay = "INTERFERENCE_PENDING=" + pending + " " + replay;

  const bool verbose = !Setting(L"INTERFERENCE_VERBOSE").empty();
  int passed = 0;
  int failed = 0;
  int notRun = 0;
  std::set<std::uint64_t> stalledSeedsRun;
  for (const std::uint64_t seed : seeds) {
    const Schedule schedule = DrawSchedule(seed);
    Report report;
    if (const std::optional<std::string> why = WhyNoStall(schedule, setup, stalledSeedsRun)) {
      report.notRun.push_back(*why);
    } else {
      report = RunSchedule(schedule, setup);
    }
    if (report.broken.empty() && !report.notRun.empty()) {
      // Nothing broke, but not all of it was tried: no pass.
      ++notRun;
      if (verbose) PrintReport(schedule, report);
      std::printf("seed %llu: not run in full:", static_cast<unsigned long long>(seed));
      for (const std::string& event : report.notRun) std::printf(" %s;", event.c_str());
      std::printf("\n");
    } else if (report.broken.empty()) {
      ++passed;
      if (verbose) PrintReport(schedule, report);
      std::printf("seed %llu: passed\n", static_cast<unsigned long long>(seed));
    } else {
      ++failed;
      PrintFailure(schedule, report, replay);
    }
    std::fflush(stdout);
  }
  if (notRun > 0) std::printf("interference: %d not run in full, neither passed nor failed\n", notRun);
  std::printf("interference: %d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
