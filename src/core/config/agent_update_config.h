#pragma once
#include <QString>

namespace velmora {

// Where the agent looks for its release manifest.
class AgentUpdateConfig
{
public:
    // The configured address when it is an https URL with a host; otherwise
    // "https://<default host>/agent/latest.json".
    [[nodiscard]] static QString manifestUrl();
};

} // namespace velmora
