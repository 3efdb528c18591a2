#pragma once
#include <QString>
#include <QStringList>

namespace velmora {

// Names from column A of the first sheet of an .xlsx or .xls workbook; the format is told by the
// file's content, not its extension.
class ExcelNameListReader
{
public:
    // Blocking. Throws AppException("<photoFilter.errorReadingExcel> <error text form>") when the
    // workbook cannot be decoded.
    [[nodiscard]] static QStringList readNames(const QString &path);
};

} // namespace velmora
