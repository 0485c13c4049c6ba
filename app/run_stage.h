#pragma once

namespace app {

// Where the run stands: what the end of the session answers, and which form a click, close request
// or command may act on.
enum class RunStage {
  kBeforeInstalling,  // welcome window, exit question, version box: nothing changed
  kInstalling,        // files are read, checked and renamed over the host's
  kFilesReplaced,     // the last rename is done: installed, though the completion window is not shown yet
  kFailed,            // a failure was reported
  kInstalled,         // the completion window
};

enum class Form { kWelcome, kCompletion };

// Whether what reached the form comes from the window and stage that the user sees. A message box
// disables only its owner, and its loop still delivers what other programs post and send to every
// window of the thread: to the completion window, hidden until the installation returns, and to the
// welcome window's buttons under a question, during the copy or after a failure was reported. None
// of that may start, finish or leave the installation.
bool FormActs(Form form, RunStage stage, bool questionUp);

}  // namespace app
