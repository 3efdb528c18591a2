#pragma once
#include "i18n/app_locale.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <string_view>

namespace velmora {

class StringsAgentUpdateVi;
class StringsAuthVi;
class StringsComingSoonVi;
class StringsCommonVi;
class StringsDirectShareVi;
class StringsDriveSyncVi;
class StringsFaceRecognitionVi;
class StringsGalleryProofVi;
class StringsLiveShareVi;
class StringsPhotoFilterVi;
class StringsShellVi;

// The Vietnamese (base) translation object: the text table of one language with dotted-key lookup.
// StringsEn derives from it and offers the same accessors. Typed group accessors come with the
// generated group classes (include "i18n/generated/all_strings.h" to call them): for example
// strings().photoFilter().setup().pageTitle(). Group objects are made on first use, safely from
// any thread, and live as long as the translation object.
class Translations
{
public:
    Translations();
    virtual ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    [[nodiscard]] AppLocale locale() const { return m_locale; }

    // The text of a dotted key with `values` put in place, or nothing for a key not in the table.
    [[nodiscard]] std::optional<QString> lookup(std::string_view dottedKey, const QVariantMap &values = {}) const;
    [[nodiscard]] std::optional<QString> lookup(const QString &dottedKey, const QVariantMap &values = {}) const;
    [[nodiscard]] std::optional<QString> lookup(const char *dottedKey, const QVariantMap &values = {}) const;
    // The stored text with its "{name}" placeholders, or nothing for an unknown key.
    [[nodiscard]] std::optional<QString> rawText(std::string_view dottedKey) const;

    // For the typed accessors, whose keys are always in the table.
    [[nodiscard]] QString text(const char *dottedKey, const QVariantMap &values = {}) const;

    // One group object per top-level group; "metadataEditor" texts have none.
    [[nodiscard]] const StringsCommonVi &common() const;
    [[nodiscard]] const StringsPhotoFilterVi &photoFilter() const;
    [[nodiscard]] const StringsDirectShareVi &directShare() const;
    [[nodiscard]] const StringsDriveSyncVi &driveSync() const;
    [[nodiscard]] const StringsFaceRecognitionVi &faceRecognition() const;
    [[nodiscard]] const StringsGalleryProofVi &galleryProof() const;
    [[nodiscard]] const StringsShellVi &shell() const;
    [[nodiscard]] const StringsLiveShareVi &liveShare() const;
    [[nodiscard]] const StringsComingSoonVi &comingSoon() const;
    [[nodiscard]] const StringsAuthVi &auth() const;
    [[nodiscard]] const StringsAgentUpdateVi &agentUpdate() const;

protected:
    explicit Translations(AppLocale locale);

private:
    struct Groups;

    AppLocale m_locale;
    std::unique_ptr<Groups> m_groups;
};

// The group object of a translation object's language: the En class for English.
template<typename Vi, typename En>
std::unique_ptr<Vi> makeGroup(const Translations &t)
{
    if (t.locale() == AppLocale::en)
        return std::make_unique<En>(t);
    return std::make_unique<Vi>(t);
}

} // namespace velmora
