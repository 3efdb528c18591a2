#include "features/photo_filter/import/data/readers/cell_text.h"

#include <QLocale>

#include <cmath>

namespace velmora {

QString CellText::fromNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0.0)
        return QStringLiteral("0"); // also for -0
    // The shortest text that reads back as the same double, written out without an exponent.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString CellText::fromBoolean(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

} // namespace velmora
