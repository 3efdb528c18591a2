#pragma once
#include <QString>
#include <QStringView>

#include <optional>

namespace velmora {

// The interface languages, Vietnamese first.
enum class AppLocale { vi, en };

// "vi" / "en".
[[nodiscard]] QString languageTag(AppLocale locale);
// The language of a tag ("vi", "en", also "en-US" / "vi_VN"), or nothing for other languages.
[[nodiscard]] std::optional<AppLocale> appLocaleFromTag(QStringView tag);

} // namespace velmora
