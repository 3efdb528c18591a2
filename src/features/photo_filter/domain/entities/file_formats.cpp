/*
 * Builds the extension tables behind FileFormats. lowerRow gives each format's lower-case
 * extensions: tiff adds "tif", threefr becomes "3fr", and any other single format uses its own
 * name. withUpperCase doubles a list for callers. lowerSet caches one lower-case QSet per format
 * for the lookups.
 */
#include "features/photo_filter/domain/entities/file_formats.h"

#include <QSet>

#include <array>

namespace velmora {

namespace {

// 24 entries. tiff, tif and png are left out, while erf and mrw appear even though no FileFormat
// has those names.
QStringList lowerAllSet()
{
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("cr2"), QStringLiteral("cr3"),
            QStringLiteral("crw"), QStringLiteral("nef"), QStringLiteral("nrw"), QStringLiteral("arw"),
            QStringLiteral("srf"), QStringLiteral("sr2"), QStringLiteral("raf"), QStringLiteral("orf"),
            QStringLiteral("rw2"), QStringLiteral("raw"), QStringLiteral("pef"), QStringLiteral("dng"),
            QStringLiteral("rwl"), QStringLiteral("srw"), QStringLiteral("3fr"), QStringLiteral("mef"),
            QStringLiteral("iiq"), QStringLiteral("x3f"), QStringLiteral("erf"), QStringLiteral("mrw")};
}

QStringList lowerRow(FileFormat format)
{
    switch (format) {
    case FileFormat::all: return lowerAllSet();
    case FileFormat::tiff: return {QStringLiteral("tiff"), QStringLiteral("tif")};
    case FileFormat::threefr: return {QStringLiteral("3fr")};
    default: return {fileFormatName(format)};
    }
}

// Example: {"tiff", "tif"} becomes {"tiff", "TIFF", "tif", "TIF"}, with each lower entry followed
// by its upper form.
QStringList withUpperCase(const QStringList &lower)
{
    QStringList out;
    out.reserve(lower.size() * 2);
    for (const QString &ext : lower)
        out << ext << ext.toUpper();
    return out;
}

const QSet<QString> &lowerSet(FileFormat format)
{
    // Built once on first use; C++ makes this static's initialization thread-safe, and the
    // returned references stay valid for the program's life.
    static const auto sets = [] {
        std::array<QSet<QString>, kFileFormatCount> s;
        for (int i = 0; i < kFileFormatCount; ++i) {
            const QStringList row = lowerRow(static_cast<FileFormat>(i));
            s[static_cast<size_t>(i)] = QSet<QString>(row.begin(), row.end());
        }
        return s;
    }();
    return sets[static_cast<size_t>(format)];
}

} // namespace

QStringList FileFormats::getAllExtensions()
{
    return withUpperCase(lowerAllSet());
}

QStringList FileFormats::getExtensionsByFormat(FileFormat format)
{
    return withUpperCase(lowerRow(format));
}

bool FileFormats::accepts(FileFormat format, const QString &lowerExtension)
{
    return lowerSet(format).contains(lowerExtension);
}

bool FileFormats::isScanned(const QString &lowerExtension)
{
    // Example: "png" is not in the all set but passes through the png set; "PNG" fails, because
    // the argument must already be lower-case.
    return lowerSet(FileFormat::all).contains(lowerExtension) || lowerSet(FileFormat::tiff).contains(lowerExtension)
        || lowerSet(FileFormat::png).contains(lowerExtension);
}

} // namespace velmora
