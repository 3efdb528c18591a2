#pragma once
#include <QMetaType>
#include <QString>

#include <optional>

namespace velmora {

// What is known of the tunnel process: its public address and forwarded port once known.
struct TunnelStatus
{
    std::optional<QString> url;
    std::optional<int> port;
    bool isRunning = false;

    // Both the initial status and the status after the process exits.
    static const TunnelStatus &stopped()
    {
        static const TunnelStatus s;
        return s;
    }
    friend bool operator==(const TunnelStatus &, const TunnelStatus &) = default;
};

} // namespace velmora

Q_DECLARE_METATYPE(velmora::TunnelStatus)
