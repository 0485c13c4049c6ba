#include "install/messages.h"

#include "build_settings.h"
#include "platform/decimal.h"
#include "platform/run_error.h"
#include "platform/services.h"

namespace install {
namespace {

using namespace platform::message_flags;
namespace error_number = platform::error_number;

constexpr wchar_t kBreak[] = L"\r\n";

}  // namespace

const wchar_t kSuccessText[] = L"Instalace češtiny proběhla úspěšně";

Message NotInstalledMessage() {
  return {std::wstring(L"!!!! Nemáte nainstalován software MERAKO 8 !!!!") + kBreak +
              L"Proto bude instalace češtiny ukončena",
          kOk | kStopIcon, L"Chyba uživatele"};
}

Message OtherLanguageMessage() {
  return {std::wstring(L"Byla zjišťena instalace Meraka 8, ale v jiném než anglickém jazyce.") + kBreak + kBreak +
              L"Pro instalaci čestiny je potřeba nainstalovat Merako 8 v anglickém jazyce.",
          kOk | kInformationIcon, L"Merako 8 je naistalováno v jiném jazyce"};
}

Message UnsupportedVersionMessage() {
  return {std::wstring(L"Tato verze instalátoru není určena pro Vaší verzi Meraka 8.") + kBreak + kBreak +
              L"Stáhněte si z internetu novější verzi češtiny (" + build_settings::kMakerWebHost + L")." + kBreak +
              L"V případě neúspěchu kontaktujte naší technickou podporu." + kBreak + kBreak +
              L"Instalace bude ukončena",
          kOk | kStopIcon, L"Chybná verze Merako 8"};
}

Message RunningElsewhereMessage() {
  return {
      L"Instalace češtiny již běží v jiné relaci systému Windows (jiný přihlášený uživatel nebo vzdálená "
      L"plocha). Počkejte, až skončí, a spusťte tento instalátor znovu.",
      kOk | kInformationIcon, std::nullopt};
}

const wchar_t kOutOfMemoryText[] = L"Vyskytla se chyba: Nedostatek paměti s číslem 7";
const wchar_t kInternalErrorText[] = L"Vyskytla se chyba: Vnitřní chyba programu s číslem 51";

Message GenericErrorMessage(std::int32_t number, const std::wstring& description) {
  return {L"Vyskytla se chyba: " + description + L" s číslem " + platform::DecimalText(number), kOk, std::nullopt};
}

Message RunErrorMessage(std::int32_t number, const std::wstring& description, const std::wstring& mainPath) {
  switch (number) {
    case error_number::kFileNotFoundAlias:
    case error_number::kFileNotFound:
      return {L"Nebyli nalezeny soubory pro instalaci, instalace bude ukončena", kOk, L"Nenalezen soubor"};
    case error_number::kFileInUse:
      return {
          L"Instalace bude ukončena, protože máte spuštěnou aplikaci Merako 8. Ukončete aplikaci "
          L"Merako 8 a spusťte tento instalátor znovu.",
          kOk | kInformationIcon, L"Spuštěná aplikace"};
    case error_number::kPathNotFound:
      return {L"Nebyl nalezen cílový adresář: " + mainPath + L"\\programs", kOk | kInformationIcon,
              L"Nenalezen adresář"};
    default:
      return GenericErrorMessage(number, description);
  }
}

}  // namespace install
