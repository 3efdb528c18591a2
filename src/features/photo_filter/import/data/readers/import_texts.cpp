/*
 * Supplies the import's error prefixes: six methods look up a photoFilter translation key through
 * translate, while cannotDecodeImage and ocrNotConfigured return fixed literals that never pass
 * through translate.
 */
#include "features/photo_filter/import/data/readers/import_texts.h"

#include "i18n/i18n.h"

namespace velmora {

// translate is called on every call and nothing is cached here, so each message is looked up
// afresh.
QString ImportTexts::errorImportingFromTxt()
{
    return translate("photoFilter.errorImportingFromTxt");
}

QString ImportTexts::errorImportingFromCsv()
{
    return translate("photoFilter.errorImportingFromCsv");
}

QString ImportTexts::errorImportingFromExcel()
{
    return translate("photoFilter.errorImportingFromExcel");
}

QString ImportTexts::errorImportingFromImages()
{
    return translate("photoFilter.errorImportingFromImages");
}

QString ImportTexts::errorReadingExcel()
{
    return translate("photoFilter.errorReadingExcel");
}

QString ImportTexts::errorReadingText()
{
    return translate("photoFilter.errorReadingText");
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
