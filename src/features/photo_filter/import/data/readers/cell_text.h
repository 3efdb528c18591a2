#pragma once
#include <QString>

namespace velmora {

// How workbook cell values read as names.
class CellText
{
public:
    // Plain decimal, never an exponent: 1234, 12.5, 0.0001, 100000000000000000000.
    [[nodiscard]] static QString fromNumber(double value);
    // As spreadsheets show them.
    [[nodiscard]] static QString fromBoolean(bool value);
};

} // namespace velmora
