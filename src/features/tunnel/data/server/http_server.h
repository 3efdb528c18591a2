#pragma once
#include <QList>
#include <QPair>

#include "features/tunnel/data/local_api/api_reply.h"
#include "features/tunnel/data/server/http_request.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace velmora {

// Limits the daemon thread enforces before any request reaches the event loop.
struct HttpServerLimits
{
    qint64 maxBodyBytes = 1024 * 1024;
    unsigned connectionTimeoutSeconds = 30;
    unsigned connectionLimit = 256;
};

// HTTP/1.1 on 127.0.0.1 over libmicrohttpd. The daemon's own thread parses requests, enforces the
// limits below and sends replies (files straight from disk with sendfile). Each complete request is
// suspended there and handed to this object's thread (the event loop), where the handler decides
// the reply; the daemon thread then resumes the connection and sends it.
class HttpServer : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<ApiReply>(HttpRequest)>;

    using Limits = HttpServerLimits;

    explicit HttpServer(Handler handler, Limits limits = {}, QObject *parent = nullptr);
    ~HttpServer() override;

    // Listens on a port the system picks and returns it. Throws AppException when binding fails.
    int start();
    // Closes the listening socket and every open connection. Replies still being decided for
    // those connections are dropped when they arrive.
    void stop();
    [[nodiscard]] bool isRunning() const;
    [[nodiscard]] int port() const { return m_port; }

    struct Shared;

private:
    void drainInbox();
    QCoro::Task<void> dispatch(quint64 id, HttpRequest request);

    Handler m_handler;
    Limits m_limits;
    std::shared_ptr<Shared> m_shared;
    int m_port = 0;
};

} // namespace velmora
