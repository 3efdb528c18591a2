/*
 * Reads column A of the first worksheet of an .xlsx package held in memory. read opens the ZIP,
 * follows _rels/.rels to the workbook part, takes the first sheet's relationship id from the
 * workbook, resolves it through the workbook's own .rels, and loads the shared strings the same
 * way when they are declared. readFirstColumn then streams the sheet XML, works out each cell's
 * column, and keeps the cells in column 0 as text via cellText. Each XML part is parsed with
 * QXmlStreamReader and checked with checkXml after its loop, so a parse error becomes an
 * AppException naming the part and line.
 */
#include "features/photo_filter/import/data/readers/xlsx_first_column_reader.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/readers/cell_text.h"
#include "features/photo_filter/import/data/readers/zip_archive_reader.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace velmora {

namespace {

// One entry of a .rels part: the relationship type URI and its target path; the Id is the hash
// key.
struct Relationship
{
    QString type;
    QString target;
};

[[noreturn]] void throwXmlError(const QString &part, const QXmlStreamReader &xml)
{
    throw AppException(QStringLiteral("Malformed XML in %1 (line %2): %3")
                           .arg(part)
                           .arg(xml.lineNumber())
                           .arg(xml.errorString()));
}

void checkXml(const QString &part, const QXmlStreamReader &xml)
{
    // Called after each read loop, so a stream that stopped early because of an XML error throws
    // instead of returning partial data.
    if (xml.hasError())
        throwXmlError(part, xml);
}

// A relationship target relative to the folder of the part that declares it.
QString resolvePartName(const QString &sourcePart, const QString &target)
{
    // A leading slash means the package root: "/xl/workbook.xml" becomes "xl/workbook.xml".
    if (target.startsWith(u'/'))
        return QDir::cleanPath(target.mid(1));
    const qsizetype slash = sourcePart.lastIndexOf(u'/');
    const QString folder = slash < 0 ? QString() : sourcePart.left(slash + 1);
    // For example, source "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", and cleanPath folds any "../" segments.
    return QDir::cleanPath(folder + target);
}

QString relsPartFor(const QString &part)
{
    const qsizetype slash = part.lastIndexOf(u'/');
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels"; a part with no slash, such as
    // "book.xml", gives "_rels/book.xml.rels".
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) + QStringLiteral(".rels");
}

// Id -> relationship of a .rels part; empty when the part is absent.
QHash<QString, Relationship> readRelationships(const ZipArchiveReader &zip, const QString &relsPart)
{
    QHash<QString, Relationship> rels;
    // A missing .rels part is not an error; callers then fall back or fail on their own.
    if (!zip.contains(relsPart))
        return rels;
    QXmlStreamReader xml(zip.read(relsPart));
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"Relationship") {
            const auto attrs = xml.attributes();
            // Relationships with a duplicate Id overwrite each other, so the later one wins.
            rels.insert(attrs.value(QLatin1String("Id")).toString(),
                        {attrs.value(QLatin1String("Type")).toString(), attrs.value(QLatin1String("Target")).toString()});
        }
    }
    checkXml(relsPart, xml);
    return rels;
}

std::optional<QString> targetOfType(const QHash<QString, Relationship> &rels, QStringView typeSuffix)
{
    for (const Relationship &rel : rels) {
        // Only the end of the type URI is compared, so the namespace prefix in front of it does
        // not matter.
        if (rel.type.endsWith(typeSuffix))
            return rel.target;
    }
    return std::nullopt;
}

// The r:id of the first <sheet> in workbook order, or nothing when the workbook has no sheet.
std::optional<QString> firstSheetRelationshipId(const ZipArchiveReader &zip, const QString &workbookPart)
{
    QXmlStreamReader xml(zip.read(workbookPart));
    while (!xml.atEnd()) {
        // Only the first sheet element matters: the loop returns or throws on reaching it.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"sheet")
            continue;
        // The relationships namespace differs between transitional and strict files.
        for (const QXmlStreamAttribute &attr : xml.attributes()) {
            // Any namespaced attribute called id is taken; a plain un-namespaced id attribute is
            // ignored.
            if (attr.name() == u"id" && !attr.namespaceUri().isEmpty())
                return attr.value().toString();
        }
        throw AppException(QStringLiteral("The first sheet in %1 has no relationship id").arg(workbookPart));
    }
    checkXml(workbookPart, xml);
    return std::nullopt;
}

// The text of the rich-text or plain string element the reader is on (<si> or <is>): every <t>
// run, leaving out phonetic hints (<rPh>).
QString readStringItem(QXmlStreamReader &xml)
{
    // The opening element's name is kept so that the loop stops at its own end tag.
    const QString element = xml.name().toString();
    QString text;
    // Counts nested rPh elements, so that t runs anywhere inside a phonetic hint are skipped.
    int phoneticDepth = 0;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (xml.name() == u"rPh")
                ++phoneticDepth;
            else if (xml.name() == u"t" && phoneticDepth == 0)
                text += xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == u"rPh")
                --phoneticDepth;
            else if (xml.name() == element)
                break;
        }
    }
    // Escapes are decoded after the runs are joined.
    return XlsxFirstColumnReader::decodeEscapes(text);
}

QStringList readSharedStrings(const ZipArchiveReader &zip, const QString &part)
{
    QStringList strings;
    QXmlStreamReader xml(zip.read(part));
    while (!xml.atEnd()) {
        // Strings are kept in si order, because a shared-string cell's value is its index in this
        // list.
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"si")
            strings.append(readStringItem(xml));
    }
    checkXml(part, xml);
    return strings;
}

// Zero-based column of a cell reference such as "AB12"; -1 when it has no letters.
int columnOfReference(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    // At most four letters are read. "AB12": A gives 1, then B gives 1*26+2 = 28, and minus 1
    // gives column 27; "12" has no letters and gives -1.
    for (; i < ref.size() && i < 4; ++i) {
        const QChar c = ref.at(i).toUpper();
        if (c < u'A' || c > u'Z')
            break;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return i == 0 ? -1 : column - 1;
}

QString cellText(const QString &type, const QString &value, const QString &inlineText,
                 const QStringList &sharedStrings, const QString &part)
{
    // An inline string cell takes its text from the is element and ignores any v.
    if (type == u"inlineStr")
        return inlineText;
    if (value.isEmpty())
        return {};
    if (type == u"s") {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // The index must be an integer inside the table: value "5" with only 3 shared strings
        // throws.
        if (!ok || index < 0 || index >= sharedStrings.size())
            throw AppException(QStringLiteral("Invalid shared string index %1 in %2").arg(value, part));
        return sharedStrings.at(index);
    }
    // "0" is false and any other stored value is true.
    if (type == u"b")
        return CellText::fromBoolean(value.trimmed() != u"0");
    if (type.isEmpty() || type == u"n") {
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        // A value that does not parse as a number is returned as stored.
        return ok ? CellText::fromNumber(number) : value;
    }
    // "str" (formula text), "e" (error such as #N/A), "d" (ISO date): the stored text.
    return type == u"str" ? XlsxFirstColumnReader::decodeEscapes(value) : value;
}

QStringList readFirstColumn(const ZipArchiveReader &zip, const QString &part, const QStringList &sharedStrings)
{
    QStringList cells;
    QXmlStreamReader xml(zip.read(part));
    // The position given to a cell with no usable r attribute: one past the previous cell in the
    // same row, reset at each row.
    int nextColumn = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            nextColumn = 0;
            continue;
        }
        if (xml.name() != u"c")
            continue;
        const auto attrs = xml.attributes();
        const int parsed = columnOfReference(attrs.value(QLatin1String("r")));
        const int column = parsed >= 0 ? parsed : nextColumn;
        nextColumn = column + 1;
        const QString type = attrs.value(QLatin1String("t")).toString();
        QString value;
        QString inlineText;
        // Reads the cell's child elements up to its end tag; children other than v and is, such as
        // formulas, are skipped whole.
        while (xml.readNextStartElement()) {
            if (xml.name() == u"v")
                value = xml.readElementText();
            else if (xml.name() == u"is")
                inlineText = readStringItem(xml);
            else
                xml.skipCurrentElement();
        }
        // Only column-0 cells are appended, so a row with no column-A cell, or a row absent from
        // the XML, adds nothing.
        if (column == 0)
            cells.append(cellText(type, value, inlineText, sharedStrings, part));
    }
    checkXml(part, xml);
    return cells;
}

} // namespace

QString XlsxFirstColumnReader::decodeEscapes(const QString &text)
{
    // Text without "_x" cannot hold an escape and is returned unchanged.
    if (!text.contains(QStringLiteral("_x")))
        return text;
    // Exactly four hex digits between "_x" and "_": "a_x0009_b" becomes "a", a tab, then "b".
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype last = 0;
    auto it = escape.globalMatch(text);
    while (it.hasNext()) {
        const auto match = it.next();
        out += QStringView(text).mid(last, match.capturedStart() - last);
        // The four hex digits become one UTF-16 code unit.
        out += QChar(char16_t(match.captured(1).toUShort(nullptr, 16)));
        last = match.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QStringList XlsxFirstColumnReader::read(const QByteArray &workbookBytes)
{
    // The reader keeps its own QByteArray for as long as the parts are read.
    const ZipArchiveReader zip(workbookBytes);

    const auto packageRels = readRelationships(zip, QStringLiteral("_rels/.rels"));
    // Falls back to "xl/workbook.xml" when the package declares no officeDocument relationship;
    // the target is resolved from the package root.
    const QString workbookPart =
        resolvePartName(QString(), targetOfType(packageRels, u"/officeDocument").value_or(QStringLiteral("xl/workbook.xml")));
    // contains matches names without regard to case.
    if (!zip.contains(workbookPart))
        throw AppException(QStringLiteral("The file is not an Excel workbook (no %1)").arg(workbookPart));

    const std::optional<QString> sheetId = firstSheetRelationshipId(zip, workbookPart);
    // A workbook without sheets gives an empty list rather than an error.
    if (!sheetId)
        return {};

    const auto workbookRels = readRelationships(zip, relsPartFor(workbookPart));
    const auto sheetRel = workbookRels.constFind(*sheetId);
    if (sheetRel == workbookRels.cend())
        throw AppException(QStringLiteral("The workbook does not say where sheet %1 is").arg(*sheetId));
    // The sheet target is relative to the workbook's folder, as the rules of resolvePartName
    // require.
    const QString sheetPart = resolvePartName(workbookPart, sheetRel->target);

    QStringList sharedStrings;
    // Shared strings are optional; without them any "s" cell fails the index check in cellText.
    if (const auto target = targetOfType(workbookRels, u"/sharedStrings"))
        sharedStrings = readSharedStrings(zip, resolvePartName(workbookPart, *target));

    return readFirstColumn(zip, sheetPart, sharedStrings);
}

} // namespace velmora
