#pragma once
#include "core/usecase/usecase.h"
#include "features/photo_filter/import/domain/repositories/import_repository.h"

namespace velmora {

// Lets the user pick an .xlsx/.xls workbook and returns column A of its first sheet.
class ImportFromExcelUseCase : public UseCase<QStringList, NoParams>
{
public:
    explicit ImportFromExcelUseCase(ImportRepository &repository) : m_repository(repository) {}
    QCoro::Task<Either<QStringList>> call(NoParams params) override;

private:
    ImportRepository &m_repository;
};

} // namespace velmora
