#pragma once
#include <QSet>
#include <QString>

#include <functional>

namespace velmora {

// Draws random five-digit folder IDs, "10000" to "99999", that no record uses yet. IDs are not
// sequential, so a folder's ID says nothing about how many folders exist.
class FolderIdGenerator
{
public:
    // Yields 32 random bits per call; only the low 24 are used.
    using RandomSource = std::function<quint32()>;

    static constexpr int kIdCount = 90'000;
    static constexpr int kFirstId = 10'000;

    // Draws from the system's cryptographically secure source. Throws StateException with
    // exhaustedMessage() when usedIds holds kIdCount or more entries.
    [[nodiscard]] static QString generate(const QSet<QString> &usedIds);
    // As above, drawing from the given source.
    [[nodiscard]] static QString generate(const QSet<QString> &usedIds, const RandomSource &random);

    // "Đã dùng hết ID 5 chữ số."
    [[nodiscard]] static QString exhaustedMessage();
};

} // namespace velmora
