#pragma once
#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace velmora {

// The system folder picker: the chosen folder, or nothing when the user cancels. Throws on a
// picker error.
class FolderPicker
{
public:
    virtual ~FolderPicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFolder() = 0;
};

} // namespace velmora
