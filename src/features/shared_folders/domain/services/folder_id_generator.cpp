#include "features/shared_folders/domain/services/folder_id_generator.h"

#include "core/error/state_exception.h"

#include <QRandomGenerator>

namespace velmora {

namespace {
// Draws of 24 bits at or past the largest multiple of kIdCount below 2^24 are rejected, so every
// remainder is equally likely.
constexpr quint32 kDrawSpace = 1u << 24;
constexpr quint32 kDrawLimit = kDrawSpace - kDrawSpace % FolderIdGenerator::kIdCount;
} // namespace

QString FolderIdGenerator::exhaustedMessage()
{
    return QStringLiteral("Đã dùng hết ID 5 chữ số.");
}

QString FolderIdGenerator::generate(const QSet<QString> &usedIds)
{
    return generate(usedIds, [] { return QRandomGenerator::system()->generate(); });
}

QString FolderIdGenerator::generate(const QSet<QString> &usedIds, const RandomSource &random)
{
    if (usedIds.size() >= kIdCount)
        throw StateException(exhaustedMessage());
    for (;;) {
        const quint32 draw = random() & (kDrawSpace - 1);
        if (draw >= kDrawLimit)
            continue;
        const QString candidate = QString::number(kFirstId + draw % kIdCount);
        if (!usedIds.contains(candidate))
            return candidate;
    }
}

} // namespace velmora
