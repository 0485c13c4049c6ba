#include "app/run_stage.h"

#include <algorithm>
#include <iterator>

namespace app {
namespace {

struct ReachableForm {
  Form form;
  RunStage stage;
};

// The one stage at which each form is the window that the user works.
constexpr ReachableForm kReachableForms[] = {
    {Form::kWelcome, RunStage::kBeforeInstalling},
    {Form::kCompletion, RunStage::kInstalled},
};

}  // namespace

bool FormActs(Form form, RunStage stage, bool questionUp) {
  if (questionUp) return false;
  return std::any_of(std::begin(kReachableForms), std::end(kReachableForms), [&](const ReachableForm& reachable) {
    return reachable.form == form && reachable.stage == stage;
  });
}

}  // namespace app
