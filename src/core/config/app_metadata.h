#pragma once
#include <QString>

namespace velmora {

// The running application's package information. version() is "0.0.0" until load() has run.
class AppMetadata
{
public:
    void load();
    [[nodiscard]] bool isLoaded() const { return m_loaded; }
    [[nodiscard]] QString version() const;

private:
    bool m_loaded = false;
    QString m_version;
};

} // namespace velmora
