#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/import/domain/repositories/import_repository.h"

namespace velmora {

// Lets the user pick a TXT file and returns its names, one per line.
class ImportFromTxtUseCase : public UseCase<QStringList, NoParams>
{
public:
    explicit ImportFromTxtUseCase(ImportRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<QStringList>> call(NoParams params) override;

private:
    ImportRepository &m_repository;
};

} // namespace velmora
