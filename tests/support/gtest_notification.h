#pragma once

// Stands in for GoogleTest's Notification, which needs std::mutex (see cmake/googletest-mingw.cmake). The tests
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
