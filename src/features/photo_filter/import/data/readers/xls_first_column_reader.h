#pragma once
#include <QString>
#include <QStringList>

namespace velmora {

// Column A of the first worksheet of a legacy .xls (BIFF) workbook, read with FreeXL.
class XlsFirstColumnReader
{
public:
    // Cell texts from the top down; empty cells give empty texts. Throws AppException when FreeXL
    // cannot read the file.
    [[nodiscard]] static QStringList read(const QString &path);
};

} // namespace velmora
