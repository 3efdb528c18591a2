#pragma once
#include "features/tunnel/data/server/http_server.h"
#include "features/tunnel/data/server/rate_limiter.h"

#include <QString>
#include <QStringList>

namespace velmora {

// What the local server takes from the agent configuration at construction, and its tunables.
struct LocalApiSettings
{
    // Empty when the package version was not loaded ("0.0.0" is reported then).
    QString appVersion;
    // The key that verifies the web service's signatures (PEM or bare base64).
    QString publicKey;
    // The configuration load log, copied into the system log once.
    QStringList configLoadLog;
    int rateLimitPerSecond = RateLimiter::kDefaultLimit;
    RateLimiter::Clock clock;
    HttpServer::Limits limits;
};

} // namespace velmora
