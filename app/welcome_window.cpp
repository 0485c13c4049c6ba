#include "app/welcome_window.h"

#include <cwchar>
#include <string>

#include "app/message_loop.h"
#include "app/resources/resource_ids.h"
#include "app/screen_win.h"
#include "app/test_hooks.h"
#include "app/twips.h"
#include "build_settings.h"
#include "platform/services_win.h"
#include "platform/timing_marks.h"

namespace app {
namespace {

enum ControlId {
  kCommand1 = 101,  // version
  kCheck1,          // agreement
  kLabel8,          // the sign © in the rights line's gap
  kLabel7,          // the rights line
  kFrame1,
  kCommand3,  // exit
  kCommand2,  // install
  kPicture1,  // side banner
  kLabel3,
  kLabel5,
  kLabel2,
  kLabel1,
};

std::wstring VersionText() {
  return L"Verze instalátoru české lokalizace\r\n\r\n" + std::wstring(19, L' ') + L"8.6.26";
}
constexpr wchar_t kVersionCaption[] = L"Verze";
constexpr wchar_t kExitQuestion[] =
    L"Instalace není dokončena a Váš software nebude lokalizován do českého jazyka.\r\n\r\n"
    L"Chcete opravdu ukončit instalaci?";
constexpr wchar_t kExitCaption[] = L"Ukončení instalace";
constexpr wchar_t kSignGap[] = L"      ";  // six spaces in the rights line, under the sign ©

FormLayout Layout() {
  using traits::kCentred;
  using traits::kNone;
  using traits::kOpaque;
  using traits::kStartsDisabled;
  constexpr auto kButton = ControlKind::kPushButton;
  constexpr auto kLabel = ControlKind::kLabel;
  constexpr auto kText = FontRole::kRegular;
  constexpr auto kSystem = kButtonTextColour;
  // id, kind, parent, {left, top, width, height} in twips, text, font, traits, text colour, bitmap, tab index.
  // The frame's contents stand before the frame, so that they lie above it. Label7 is moved at run time
  // so that its six-space gap falls under Label8's sign.
  // clang-format off
  return {L"Vítejte",
          5850,
          3915,
          {
              {kCommand1, kButton, kOnForm, {1920, 3480, 1215, 375}, L"&Verze", kText, kNone, kSystem, kNoBitmap, 3},
              {kCheck1, ControlKind::kCheckBox, kFrame1, {1080, 960, 1215, 255}, L"  &Souhlasím", kText, kNone, kSystem, kNoBitmap, 0},
              {kLabel8, kLabel, kFrame1, {1320, 1305, 195, 255}, L"\u00A9", FontRole::kCopyrightSign, kOpaque, kSystem, kNoBitmap, 11},
              {kLabel7, kLabel, kFrame1, {450, 1305, 2805, 255}, build_settings::kRightsLine, kText, kCentred | kOpaque, kSystem, kNoBitmap, kNoTabIndex},
              {kFrame1, ControlKind::kFrame, kOnForm, {2040, 1680, 3495, 1695}, L"", FontRole::kNone, kNone, kSystem, kNoBitmap, 8},
              {kCommand3, kButton, kOnForm, {4560, 3480, 1215, 375}, L"&Konec", kText, kNone, kSystem, kNoBitmap, 2},
              {kCommand2, kButton, kOnForm, {3240, 3480, 1215, 375}, L"&Nainstalovat", kText, kStartsDisabled, kSystem, kNoBitmap, 1},
              {kPicture1, ControlKind::kPictureBox, kOnForm, {10, 10, 1800, 3915}, L"", FontRole::kNone, kNone, kSystem, IDB_WELCOME_BANNER, 4},
              // The window font, which Label3 alone uses.
              {kLabel3, kLabel, kOnForm, {1920, 615, 2535, 255}, L"Tato verze je určena pro:", FontRole::kBold, kNone, kSystem, kNoBitmap, 12},
              // The host releases that the update versions of install/resource_sets.toml stand for.
              {kLabel5, kLabel, kOnForm, {2040, 1200, 3615, 375}, L"verze: 8.1, 8.2, 8.3, 8.4, 8.5.18, 8.5.20, 8.5.21, 8.6.26, 8.6.28", kText, kCentred, kSystem, kNoBitmap, 7},
              {kLabel2, kLabel, kOnForm, {1920, 900, 3720, 495}, L"Merako 8, Merako 8 SE, Merako 8 LE a Merako 8 Trial", kText, kCentred, kSystem, kNoBitmap, 6},
              {kLabel1, kLabel, kOnForm, {2040, 120, 3615, 495}, L"Vítejte při instalaci české lokalizace do Tolvarin produktu MERAKO 8.", kText, kCentred, kSystem, kNoBitmap, 5},
          }};
  // clang-format on
}

}  // namespace

WelcomeWindow::WelcomeWindow(const FormClass& formClass, platform::Services& services, regedit::RegistryApi& registry)
    : formClass_(formClass), services_(services), registry_(registry), window_(formClass, Layout(), *this) {
  PlaceSignInRightsLine();
  platform::TimingMark("rights line placed");
}

void WelcomeWindow::PlaceSignInRightsLine() {
  // The rights line leaves six spaces for the sign ©, which Label8 draws over it. Where those spaces
  // fall depends on the face and size the line is drawn in, so the line is moved to the sign.
  const std::wstring rightsLine = build_settings::kRightsLine;
  const std::size_t gap = rightsLine.find(kSignGap);
  if (gap != std::wstring::npos) window_.CentreTextUnder(kLabel7, gap, std::wcslen(kSignGap), kLabel8);
}

void WelcomeWindow::Load() {
  const int dpi = window_.dpi();
  window_.SetPosition(CentredPosition(ScreenWidthTwips(dpi), window_.Width()),
                      CentredPosition(ScreenHeightTwips(dpi), window_.Height()));
}

void WelcomeWindow::OnClick(int controlId) {
  // The check box has already taken its new state, whoever clicked it; the install button follows it
  // even when nothing else may act, so that it never stands enabled without the agreement.
  if (controlId == kCheck1) ApplyAgreement();
  if (!Acts()) return;
  switch (controlId) {
    case kCommand1:
      ShowVersion();
      break;
    case kCheck1:
      window_.Focus(window_.IsChecked(kCheck1) ? kCommand2 : kCommand3);
      break;
    case kCommand2:
      HandOverToInstallation();
      break;
    case kCommand3:
      OnCloseRequest();
      break;
    default:
      break;
  }
}

void WelcomeWindow::OnCloseRequest() {
  // Once the installation has started, the question would be untrue (it says nothing was installed) and a
  // "yes" would end with the code for leaving before installing. A request that waited while the copy held
  // the thread, or that comes while a failure is reported, is dropped; after the hand-over this window is
  // hidden and the completion window answers its own close box. While a question of this window is up or
  // coming, it is answered first: the system drops a close box's request then, and a WM_CLOSE from
  // another program must not ask over the box.
  if (!Acts()) return;
  const SessionEnd::Question asking(formClass_.sessionEnd());
  const int answer = services_.messages.ShowMessage(kExitQuestion, platform::message_flags::kYesNo, kExitCaption);
  if (answer == platform::message_flags::kAnswerYes) services_.program.EndProgram(platform::ExitCode::kLeft);
}

void WelcomeWindow::ShowVersion() {
  InstalledTestHooks().AtVersionBox();
  const SessionEnd::Question asking(formClass_.sessionEnd());
  services_.messages.ShowMessage(VersionText(), platform::message_flags::kInformationIcon, kVersionCaption);
}

void WelcomeWindow::ApplyAgreement() { window_.SetEnabled(kCommand2, window_.IsChecked(kCheck1)); }

void WelcomeWindow::HandOverToInstallation() {
  // The first use of the completion window loads it, and loading it is the installation. It runs
  // while this window stays on screen, so every message of the installation is shown over it; a
  // failure ends the program inside. The run is installing before the completion window exists:
  // from then on neither form acts on what reaches it until the installation has returned.
  platform::TimingMark("install clicked");
  formClass_.sessionEnd().BeginInstalling(handle());
  completion_ = std::make_unique<CompletionWindow>(formClass_, services_.program);
  install::RunInstallation(*completion_, services_, registry_);
  // What the user typed or clicked while the installation held the thread was meant for this window, not
  // for the completion window that takes its place; what other programs sent or posted meanwhile is
  // handled while neither form acts.
  platform::DiscardQueuedInput();
  DeliverWaitingMessages();
  formClass_.sessionEnd().Installed();
  platform::TimingMark("result shown, installation over");
  FormWindow& completion = completion_->window();
  completion.SetPosition(window_.Left(), window_.Top());
  // Shown before this one is hidden: the completion window takes over the activation directly,
  // rather than the system handing it to another program in between. It covers this window's place.
  completion_->Show();
  platform::TimingMark("completion window focused");
  window_.Hide();
  platform::TimingMark("welcome window hidden");
}

}  // namespace app
