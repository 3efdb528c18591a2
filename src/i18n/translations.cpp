#include "i18n/translations.h"

#include "i18n/generated/all_strings.h"
#include "i18n/text_template.h"
#include "i18n/translation_table.h"

#include <mutex>

namespace velmora {

namespace {

template<typename Vi>
struct LazyGroup
{
    std::once_flag once;
    std::unique_ptr<Vi> group;
};

template<typename Vi, typename En>
const Vi &groupOf(LazyGroup<Vi> &lazy, const Translations &t)
{
    std::call_once(lazy.once, [&] { lazy.group = makeGroup<Vi, En>(t); });
    return *lazy.group;
}

} // namespace

struct Translations::Groups
{
    LazyGroup<StringsCommonVi> common;
    LazyGroup<StringsPhotoFilterVi> photoFilter;
    LazyGroup<StringsDirectShareVi> directShare;
    LazyGroup<StringsDriveSyncVi> driveSync;
    LazyGroup<StringsFaceRecognitionVi> faceRecognition;
    LazyGroup<StringsGalleryProofVi> galleryProof;
    LazyGroup<StringsShellVi> shell;
    LazyGroup<StringsLiveShareVi> liveShare;
    LazyGroup<StringsComingSoonVi> comingSoon;
    LazyGroup<StringsAuthVi> auth;
    LazyGroup<StringsAgentUpdateVi> agentUpdate;
};

Translations::Translations() : Translations(AppLocale::vi) {}

Translations::Translations(AppLocale locale) : m_locale(locale), m_groups(std::make_unique<Groups>()) {}

Translations::~Translations() = default;

std::optional<QString> Translations::rawText(std::string_view dottedKey) const
{
    const TranslationEntry *entry = TranslationTable::find(dottedKey);
    if (!entry)
        return std::nullopt;
    // English falls back to the base text when a key has no English entry.
    const char *text = (m_locale == AppLocale::en && entry->en) ? entry->en : entry->vi;
    return QString::fromUtf8(text);
}

std::optional<QString> Translations::lookup(std::string_view dottedKey, const QVariantMap &values) const
{
    std::optional<QString> text = rawText(dottedKey);
    if (!text)
        return std::nullopt;
    return TextTemplate::fill(*text, values);
}

std::optional<QString> Translations::lookup(const QString &dottedKey, const QVariantMap &values) const
{
    const QByteArray key = dottedKey.toUtf8();
    return lookup(std::string_view(key.constData(), size_t(key.size())), values);
}

std::optional<QString> Translations::lookup(const char *dottedKey, const QVariantMap &values) const
{
    if (!dottedKey)
        return std::nullopt;
    return lookup(std::string_view(dottedKey), values);
}

QString Translations::text(const char *dottedKey, const QVariantMap &values) const
{
    return lookup(std::string_view(dottedKey), values).value_or(QString());
}

const StringsCommonVi &Translations::common() const
{
    return groupOf<StringsCommonVi, StringsCommonEn>(m_groups->common, *this);
}

const StringsPhotoFilterVi &Translations::photoFilter() const
{
    return groupOf<StringsPhotoFilterVi, StringsPhotoFilterEn>(m_groups->photoFilter, *this);
}

const StringsDirectShareVi &Translations::directShare() const
{
    return groupOf<StringsDirectShareVi, StringsDirectShareEn>(m_groups->directShare, *this);
}

const StringsDriveSyncVi &Translations::driveSync() const
{
    return groupOf<StringsDriveSyncVi, StringsDriveSyncEn>(m_groups->driveSync, *this);
}

const StringsFaceRecognitionVi &Translations::faceRecognition() const
{
    return groupOf<StringsFaceRecognitionVi, StringsFaceRecognitionEn>(m_groups->faceRecognition, *this);
}

const StringsGalleryProofVi &Translations::galleryProof() const
{
    return groupOf<StringsGalleryProofVi, StringsGalleryProofEn>(m_groups->galleryProof, *this);
}

const StringsShellVi &Translations::shell() const
{
    return groupOf<StringsShellVi, StringsShellEn>(m_groups->shell, *this);
}

const StringsLiveShareVi &Translations::liveShare() const
{
    return groupOf<StringsLiveShareVi, StringsLiveShareEn>(m_groups->liveShare, *this);
}

const StringsComingSoonVi &Translations::comingSoon() const
{
    return groupOf<StringsComingSoonVi, StringsComingSoonEn>(m_groups->comingSoon, *this);
}

const StringsAuthVi &Translations::auth() const
{
    return groupOf<StringsAuthVi, StringsAuthEn>(m_groups->auth, *this);
}

const StringsAgentUpdateVi &Translations::agentUpdate() const
{
    return groupOf<StringsAgentUpdateVi, StringsAgentUpdateEn>(m_groups->agentUpdate, *this);
}

} // namespace velmora
