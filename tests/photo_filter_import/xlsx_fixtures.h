#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace xlsx_fixtures {

// A ZIP archive holding the given entries (deflated).
QByteArray makeZip(const QList<std::pair<QString, QByteArray>> &entries);

// A package whose first sheet (in workbook order) is xl/worksheets/a.xml, reached through
// relationships, with shared strings in xl/strings.xml.
extern const QByteArray kContentTypes;
extern const QByteArray kPackageRels;
extern const QByteArray kWorkbook;
extern const QByteArray kWorkbookRels;
extern const QByteArray kSharedStrings;
extern const QByteArray kSheetA;

} // namespace xlsx_fixtures
