/*
 * Reads column A of the first worksheet of a legacy .xls workbook through FreeXL. FreexlHandle
 * opens the file and closes it on every exit, including throws. read checks for password
 * protection, selects sheet 0, and then asks FreeXL for the column-0 cell of each row, turning it
 * into text with cellText. Each FreeXL failure code it checks becomes an AppException whose
 * message comes from freexlErrorText.
 */
#include "features/photo_filter/import/data/readers/xls_first_column_reader.h"

#include "core/error/exceptions.h"
#include "features/photo_filter/import/data/readers/cell_text.h"

#include <QFile>

#include <freexl.h>

namespace velmora {

namespace {

QString freexlErrorText(int code)
{
    // Codes without a message of their own fall to the default, which keeps the numeric code in
    // the text.
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("the file cannot be opened");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("out of memory");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("not an Excel 97-2003 (.xls) workbook");
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return QStringLiteral("no workbook stream in the file");
    case FREEXL_CRAFTED_FILE:
        return QStringLiteral("the file is severely damaged");
    default:
        return QStringLiteral("the workbook is damaged or unsupported (FreeXL error %1)").arg(code);
    }
}

// Owns one FreeXL handle; opening happens in the constructor, which throws on failure, and closing
// happens in the destructor.
class FreexlHandle
{
public:
    explicit FreexlHandle(const QString &path)
    {
        // encodeName gives the path in the local 8-bit file-name encoding that freexl_open takes
        // as a char pointer.
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            // FreeXL wants a close even after a failed open.
            freexl_close(m_handle);
            throw AppException(QStringLiteral("Cannot read the .xls workbook: ") + freexlErrorText(rc));
        }
    }
    ~FreexlHandle()
    {
        freexl_close(m_handle);
    }
    // Copying is deleted so that two objects can never close the same handle.
    FreexlHandle(const FreexlHandle &) = delete;
    FreexlHandle &operator=(const FreexlHandle &) = delete;

    [[nodiscard]] const void *get() const { return m_handle; }

private:
    const void *m_handle = nullptr;
};

QString cellText(const FreeXL_CellValue &cell)
{
    switch (cell.type) {
    case FREEXL_CELL_INT:
        // Integer cells are written in plain decimal.
        return QString::number(cell.value.int_value);
    case FREEXL_CELL_DOUBLE:
        // Doubles go through the same CellText::fromNumber formatting that the .xlsx reader uses
        // for numeric cells.
        return CellText::fromNumber(cell.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
    case FREEXL_CELL_DATE:
    case FREEXL_CELL_DATETIME:
    case FREEXL_CELL_TIME:
        // Text, shared-string, date, datetime and time cells all carry their text in text_value; a
        // null pointer gives an empty string.
        return cell.value.text_value ? QString::fromUtf8(cell.value.text_value) : QString();
    // Other cell types, such as empty cells, give an empty string, so the row still adds an entry.
    default:
        return {};
    }
}

} // namespace

QStringList XlsFirstColumnReader::read(const QString &path)
{
    const FreexlHandle xls(path);

    unsigned int info = 0;
    // If the password query itself fails, reading goes on and the failure surfaces in the calls
    // below.
    if (freexl_get_info(xls.get(), FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        throw AppException(QStringLiteral("The .xls workbook is password protected"));
    // A failed sheet-count query is treated like a workbook with no sheets: an empty list, not an
    // error.
    if (freexl_get_info(xls.get(), FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info == 0)
        return {};

    int rc = freexl_select_active_worksheet(xls.get(), 0);
    if (rc != FREEXL_OK)
        throw AppException(QStringLiteral("Cannot read the .xls workbook: ") + freexlErrorText(rc));
    unsigned int rows = 0;
    unsigned short columns = 0;
    rc = freexl_worksheet_dimensions(xls.get(), &rows, &columns);
    if (rc != FREEXL_OK)
        throw AppException(QStringLiteral("Cannot read the .xls workbook: ") + freexlErrorText(rc));

    QStringList cells;
    // A sheet with no columns has no column A, so the result is empty.
    if (columns == 0)
        return cells;
    // FreeXL's row count is documented both as a count and as the last index; reading until it
    // reports an illegal row covers both.
    for (unsigned int row = 0; row <= rows; ++row) {
        FreeXL_CellValue cell;
        // Column index 0 is column A.
        rc = freexl_get_cell_value(xls.get(), row, 0, &cell);
        if (rc == FREEXL_ILLEGAL_CELL_ROW_COL)
            break;
        if (rc != FREEXL_OK)
            throw AppException(QStringLiteral("Cannot read the .xls workbook: ") + freexlErrorText(rc));
        // Every row appends exactly one entry, empty cells as empty strings, so list index equals
        // row index.
        cells.append(cellText(cell));
    }
    return cells;
}

} // namespace velmora
