#pragma once
#include "i18n/translations.h"

namespace velmora {

// The English translation object: the same accessors as the base, answering in English.
class StringsEn final : public Translations
{
public:
    StringsEn();
};

} // namespace velmora
