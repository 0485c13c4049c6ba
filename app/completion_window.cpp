#include "app/completion_window.h"

#include "app/resources/resource_ids.h"
#include "app/test_hooks.h"
#include "build_settings.h"

namespace app {
namespace {

enum ControlId {
  kPicture2 = 101,  // the LE banner
  kPicture1,        // the standard banner
  kCommand2,        // finish
  kLabel6,
  kLabel5,
  kLabel4,
  kLabel3,  // support telephone text
  kLabel2,  // support web text
  kLabel1,  // result of the installation
  kImage1,  // watermark behind the right-hand part
};

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kGreen = RGB(0, 128, 0);

std::wstring SupportWebText() {
  return std::wstring(L"V případě potíží hledejte nejprve pomoc na ") + build_settings::kMakerWebHost +
         L"/support, kde se snažíme nejčastější problémy a jejich řešení zveřejnit.";
}

// Its gap of spaces ends the first line, as it does at 96 DPI, whatever the face and size.
std::wstring SupportPhoneText() {
  return std::wstring(L"Nenajdete-li uspokojivou pomoc ani tam,") + std::wstring(11, L' ') + L"volejte " +
         build_settings::kSupportPhones + L" ";
}

FormLayout Layout() {
  using traits::kCentred;
  using traits::kGapEndsLine;
  using traits::kNone;
  using traits::kStartsHidden;
  constexpr auto kButton = ControlKind::kPushButton;
  constexpr auto kLabel = ControlKind::kLabel;
  constexpr auto kPicture = ControlKind::kPictureBox;
  constexpr auto kText = FontRole::kRegular;
  constexpr auto kNoText = FontRole::kNone;
  constexpr auto kSystem = kButtonTextColour;
  // id, kind, parent, {left, top, width, height} in twips, text, font, traits, text colour, bitmap, tab index
  // clang-format off
  return {L"Ukončení instalace",
          5850,
          3915,
          {
              {kPicture2, kPicture, kOnForm, {8, 10, 1830, 3930}, L"", kNoText, kStartsHidden, kSystem, IDB_LE_BANNER, 8},
              {kPicture1, kPicture, kOnForm, {8, 10, 1800, 3915}, L"", kNoText, kStartsHidden, kSystem, IDB_STANDARD_BANNER, 1},
              {kCommand2, kButton, kOnForm, {4560, 3480, 1215, 375}, L"&Dokončit", kText, kNone, kSystem, kNoBitmap, 0},
              {kLabel6, kLabel, kOnForm, {1920, 3000, 2655, 255}, L"service and support team", kText, kNone, kSystem, kNoBitmap, 7},
              {kLabel5, kLabel, kOnForm, {1920, 2760, 2175, 255}, L"DUNVEL, s.r.o.,", kText, kNone, kSystem, kNoBitmap, 6},
              {kLabel4, kLabel, kOnForm, {1920, 2520, 2895, 255}, L"Hodně úspěchů přeje", kText, kNone, kSystem, kNoBitmap, 5},
              {kLabel3, kLabel, kOnForm, {1920, 1680, 3735, 495}, SupportPhoneText(), kText, kGapEndsLine, kSystem, kNoBitmap, 4},
              {kLabel2, kLabel, kOnForm, {1920, 840, 3855, 615}, SupportWebText(), kText, kNone, kBlack, kNoBitmap, 3},
              {kLabel1, kLabel, kOnForm, {1920, 120, 3735, 615}, L"", kText, kCentred, kGreen, kNoBitmap, 2},
              {kImage1, ControlKind::kImage, kOnForm, {1800, 0, 4065, 3960}, L"", kNoText, kNone, kSystem, IDB_WATERMARK, kNoTabIndex},
          }};
  // clang-format on
}

}  // namespace

CompletionWindow::CompletionWindow(const FormClass& formClass, platform::Program& program)
    : program_(program), sessionEnd_(formClass.sessionEnd()), window_(formClass, Layout(), *this) {
  // Found by its title from the install click on, it offers no enabled window to a tool that looks
  // for one to work.
  EnableWindow(window_.handle(), FALSE);
}

void CompletionWindow::ShowBanner(install::Banner banner) {
  const bool le = banner == install::Banner::kLe;
  window_.SetVisible(kPicture2, le);
  window_.SetVisible(kPicture1, !le);
}

void CompletionWindow::SetResultCaption(const std::wstring& caption) { window_.SetText(kLabel1, caption); }

void CompletionWindow::FilesReplaced() {
  sessionEnd_.FilesReplaced();
  InstalledTestHooks().AfterFilesReplaced();
}

void CompletionWindow::Show() {
  EnableWindow(window_.handle(), TRUE);
  window_.Show();
  window_.Focus(kCommand2);
}

void CompletionWindow::OnClick(int controlId) {
  if (controlId == kCommand2) Finish();
}

void CompletionWindow::OnCloseRequest() { Finish(); }

// Ends with the code of a finished installation, and so only once there is one: a finish button
// pressed or a close request sent from outside while the installation runs or reports its failure
// does nothing.
void CompletionWindow::Finish() {
  if (!sessionEnd_.FormActs(Form::kCompletion)) return;
  program_.EndProgram(platform::ExitCode::kInstalled);
}

}  // namespace app
