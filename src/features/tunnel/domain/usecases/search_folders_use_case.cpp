/*
 * Filters the configured watch folders by name. It compares the trimmed query with the last
 * component of each normalized path, folding accents, and returns the stored folder strings in
 * their order.
 */
#include "features/tunnel/domain/usecases/search_folders_use_case.h"

#include "core/utils/agent_path.h"
#include "core/utils/vietnamese_text.h"

namespace velmora {

QCoro::Task<Either<QStringList>> SearchFoldersUseCase::call(SearchFoldersParams params)
{
    const Either<TunnelConfig> config = co_await m_repository.getConfig();
    // A repository failure is passed on unchanged.
    if (config.isLeft())
        co_return config.left();
    const QString query = params.query.trimmed();
    QStringList found;
    for (const QString &folder : config.right().watchFolders) {
        if (VietnameseText::containsFolded(AgentPath::basename(AgentPath::normalized(folder)), query))
            found.append(folder);
    }
    co_return found;
}

} // namespace velmora
