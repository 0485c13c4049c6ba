#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/job_board.h"
#include "platform/media_drive.h"

namespace {

using platform::Job;
using platform::JobBoard;
using platform::JobStop;
using Copy = std::unique_ptr<platform::StagedCopy>;

// A staged copy that notes when it goes, as a temporary file is deleted with its copy.
class NotedCopy : public platform::StagedCopy {
 public:
  explicit NotedCopy(std::atomic<int>& deleted) : deleted_(deleted) {}
  ~NotedCopy() override { ++deleted_; }
  void ReplaceTarget() override {}
  void FlushReplacement() override {}

 private:
  std::atomic<int>& deleted_;
};

// Waits, within a bound that no passing case comes near, until the condition holds.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}

// Two workers on three jobs: the first job fails while the second reads. The second is stopped, what
// it throws then is dropped, the third never starts, and the outcome is known while the second,
// which a stalled read could hold, has not ended yet.
TEST(JobBoard, AFailureStopsTheJobsAfterItAndDecidesWithoutWaitingForThem) {
  std::atomic<bool> secondRunning{false};
  std::atomic<bool> secondSawStop{false};
  std::atomic<bool> releaseSecond{false};
  std::atomic<bool> thirdRan{false};
  const std::vector<Job> jobs = {
      [&](const JobStop&) -> Copy {
        EXPECT_TRUE(Eventually([&] { return secondRunning.load(); }));
        throw std::runtime_error("first");
      },
      [&](const JobStop& stop) -> Copy {
        secondRunning = true;
        secondSawStop = Eventually([&] { return stop.Stopped(); });
        while (!releaseSecond) std::this_thread::yield();
        throw std::runtime_error("second, after its stop");
      },
      [&](const JobStop&) -> Copy {
        thirdRan = true;
        return nullptr;
      },
  };
  JobBoard board(jobs);
  std::thread one([&] { board.Work(); });
  std::thread two([&] { board.Work(); });
  EXPECT_TRUE(Eventually([&] { return board.Decided(); })) << "the outcome waited for the stopped job";
  releaseSecond = true;
  one.join();
  two.join();

  EXPECT_TRUE(secondSawStop);
  EXPECT_FALSE(thirdRan);
  const std::vector<std::exception_ptr> failures = board.Failures();
  ASSERT_EQ(failures.size(), 3u);
  EXPECT_TRUE(failures[0]);
  EXPECT_FALSE(failures[1]) << "what a stopped job threw was kept";
  EXPECT_FALSE(failures[2]);
}

// A later job fails while an earlier one still runs: the earlier one is not stopped, the outcome
// waits for it, and its own failure, if it fails, is the one reported; the later one's otherwise.
TEST(JobBoard, AnEarlierJobStillRunningIsWaitedForAndItsFailureComesFirst) {
  for (const bool earlierFails : {false, true}) {
    SCOPED_TRACE(earlierFails ? "the earlier job fails too" : "the earlier job succeeds");
    std::atomic<bool> laterFailed{false};
    std::atomic<bool> releaseEarlier{false};
    std::atomic<bool> earlierStopped{false};
    const std::vector<Job> jobs = {
        [&](const JobStop& stop) -> Copy {
          EXPECT_TRUE(Eventually([&] { return laterFailed.load(); }));
          while (!releaseEarlier) std::this_thread::yield();
          earlierStopped = stop.Stopped();
          if (earlierFails) throw std::runtime_error("earlier");
          return nullptr;
        },
        [&](const JobStop&) -> Copy {
          laterFailed = true;
          throw std::runtime_error("later");
        },
    };
    JobBoard board(jobs);
    std::thread one([&] { board.Work(); });
    std::thread two([&] { board.Work(); });
    ASSERT_TRUE(Eventually([&] { return laterFailed.load(); }));
    // Time for the later job to end and its failure to be noted: only the earlier job keeps the
    // outcome open now.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(board.Decided()) << "decided before the earlier job ended";
    releaseEarlier = true;
    one.join();
    two.join();

    EXPECT_TRUE(board.Decided());
    EXPECT_FALSE(earlierStopped);
    const std::vector<std::exception_ptr> failures = board.Failures();
    EXPECT_EQ(static_cast<bool>(failures[0]), earlierFails);
    EXPECT_EQ(static_cast<bool>(failures[1]), !earlierFails) << "the later failure is reported only on its own";
  }
}

// The end of the session stops every job, the first included, and nothing they throw is reported.
TEST(JobBoard, StopAllStopsEveryJobAndDropsWhatTheyThrow) {
  std::atomic<bool> started{false};
  std::atomic<bool> stopSeen{false};
  std::atomic<bool> secondRan{false};
  const std::vector<Job> jobs = {
      [&](const JobStop& stop) -> Copy {
        started = true;
        stopSeen = Eventually([&] { return stop.Stopped(); });
        stop.ThrowIfStopped();
        return nullptr;
      },
      [&](const JobStop&) -> Copy {
        secondRan = true;
        return nullptr;
      },
  };
  JobBoard board(jobs);
  std::thread worker([&] { board.Work(); });
  ASSERT_TRUE(Eventually([&] { return started.load(); }));
  board.StopAll();
  worker.join();

  EXPECT_TRUE(stopSeen);
  EXPECT_FALSE(secondRan);
  for (const std::exception_ptr& failure : board.Failures()) EXPECT_FALSE(failure);
}

// The copies staged before a failure go, with their temporary files, before the failure is
// reported; a later job stopped as it finishes its copy deletes that copy itself.
TEST(JobBoard, AFailedPhaseKeepsNoStagedCopy) {
  std::atomic<int> deleted{0};
  std::atomic<bool> firstStaged{false};
  std::atomic<bool> lastRunning{false};
  std::atomic<bool> releaseLast{false};
  const std::vector<Job> jobs = {
      [&](const JobStop&) -> Copy {
        firstStaged = true;
        return std::make_unique<NotedCopy>(deleted);
      },
      [&](const JobStop&) -> Copy {
        EXPECT_TRUE(Eventually([&] { return firstStaged && lastRunning; }));
        throw std::runtime_error("second");
      },
      [&](const JobStop&) -> Copy {
        lastRunning = true;
        while (!releaseLast) std::this_thread::yield();
        return std::make_unique<NotedCopy>(deleted);
      },
  };
  JobBoard board(jobs);
  std::thread one([&] { board.Work(); });
  std::thread two([&] { board.Work(); });
  std::thread three([&] { board.Work(); });
  ASSERT_TRUE(Eventually([&] { return board.Decided(); }));
  const platform::PhaseOutcome outcome = board.TakeOutcome();
  EXPECT_TRUE(outcome.staged.empty());
  EXPECT_TRUE(outcome.failures[1]);
  EXPECT_EQ(deleted.load(), 1) << "the first job's copy outlived the failure";
  releaseLast = true;
  one.join();
  two.join();
  three.join();
  EXPECT_EQ(deleted.load(), 2) << "the stopped job's copy stayed";
}

// Files read side by side make an optical drive's head seek between them at every read-ahead: one
// reader there, one per processor on every other drive.
TEST(WorkersForMedia, OneReaderOnAnOpticalDriveOnePerProcessorElsewhere) {
  using platform::DriveType;
  struct Case {
    DriveType drive;
    unsigned processors;
    unsigned workers;
  };
  const Case cases[] = {
      {DriveType::kOptical, 8, 1},   {DriveType::kOptical, 1, 1},      {DriveType::kFixed, 8, 8},
      {DriveType::kRemovable, 4, 4}, {DriveType::kRemote, 4, 4},       {DriveType::kRamDisk, 2, 2},
      {DriveType::kUnknown, 3, 3},   {DriveType::kNoRootFolder, 3, 3}, {DriveType::kFixed, 0, 1},
  };
  for (const Case& row : cases) {
    SCOPED_TRACE(testing::Message() << "drive type " << static_cast<unsigned>(row.drive) << ", processors "
                                    << row.processors);
    EXPECT_EQ(platform::WorkersForMedia(row.drive, row.processors), row.workers);
  }
}

}  // namespace
