#include "features/photo_filter/import/data/readers/import_texts.h"

#include "i18n/i18n.h"
#include "i18n/locale_settings.h"

namespace velmora {

namespace {

// The table's text, or the built-in one if the key is missing from the table.
QString text(const char *key, const char *vi, const char *en)
{
    QString t = translate(key);
    if (!t.isEmpty())
        return t;
    return QString::fromUtf8(LocaleSettings::instance().currentLocale() == AppLocale::en ? en : vi);
}

} // namespace

QString ImportTexts::errorImportingFromTxt()
{
    return text("photoFilter.errorImportingFromTxt", "Lỗi khi nhập từ file TXT:", "Error importing from TXT file:");
}

QString ImportTexts::errorImportingFromCsv()
{
    return text("photoFilter.errorImportingFromCsv", "Lỗi khi nhập từ file CSV:", "Error importing from CSV file:");
}

QString ImportTexts::errorImportingFromExcel()
{
    return text("photoFilter.errorImportingFromExcel", "Lỗi khi nhập từ file Excel:",
                "Error importing from Excel file:");
}

QString ImportTexts::errorImportingFromImages()
{
    return text("photoFilter.errorImportingFromImages", "Lỗi khi nhập từ ảnh:", "Error importing from images:");
}

QString ImportTexts::errorReadingExcel()
{
    return text("photoFilter.errorReadingExcel", "Lỗi khi đọc file Excel:", "Error reading Excel file:");
}

QString ImportTexts::errorReadingText()
{
    return text("photoFilter.errorReadingText", "Lỗi khi đọc text (OCR):", "Error reading text (OCR):");
}

QString ImportTexts::cannotDecodeImage()
{
    return QStringLiteral("Không thể decode ảnh");
}

QString ImportTexts::ocrNotConfigured()
{
    return QStringLiteral("Chưa cấu hình OCR (thiếu khóa Google Vision API) / "
                          "OCR is not configured (no Google Vision API key)");
}

} // namespace velmora
