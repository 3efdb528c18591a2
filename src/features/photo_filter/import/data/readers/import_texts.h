#pragma once
#include <QString>

namespace velmora {

// The import's user-facing message prefixes, in the current language. Safe to call from workers.
class ImportTexts
{
public:
    [[nodiscard]] static QString errorImportingFromTxt();
    [[nodiscard]] static QString errorImportingFromCsv();
    [[nodiscard]] static QString errorImportingFromExcel();
    [[nodiscard]] static QString errorImportingFromImages();
    [[nodiscard]] static QString errorReadingExcel();
    [[nodiscard]] static QString errorReadingText();
    // Vietnamese in both languages.
    [[nodiscard]] static QString cannotDecodeImage();
    // No Vision API key is set up: one fixed text carrying both languages.
    [[nodiscard]] static QString ocrNotConfigured();
};

} // namespace velmora
