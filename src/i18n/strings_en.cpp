#include "i18n/strings_en.h"

namespace velmora {

StringsEn::StringsEn() : Translations(AppLocale::en) {}

} // namespace velmora
