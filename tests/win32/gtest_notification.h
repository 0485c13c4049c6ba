#pragma once

// Stands in for GoogleTest's Notification, which needs std::mutex (see CMakeLists.txt). The tests
// run on one thread, so there is never a thread to hold back.
namespace testing {
namespace internal {

class Notification {
 public:
  void Notify() {}
  void WaitForNotification() {}
};

}  // namespace internal
}  // namespace testing
