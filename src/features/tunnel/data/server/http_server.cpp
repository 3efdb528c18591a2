/*
 * Runs a libmicrohttpd daemon on a loopback port the system picks and bridges it to the Qt event
 * loop. On the daemon thread, onAccess walks each request through a state machine: read the
 * headers, keep or drop the body within the limits, then park the connection by suspending it.
 * handOver copies the request into the shared inbox and posts one drainInbox call. On the event
 * loop, dispatch runs the handler, and deliver stores the reply and resumes the connection for
 * onAccess to queue it. Shared keeps the suspended registry, inbox and stopping flag behind one
 * mutex, and shared_ptr keeps it alive across handler awaits.
 */
#include "features/tunnel/data/server/http_server.h"

#include "core/error/exceptions.h"

#include <QFile>

#include <microhttpd.h>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace velmora {

namespace {

// One request on one connection, owned by the daemon thread from the first line until MHD reports
// it completed.
struct PendingRequest
{
    // Fresh until onAccess first sees the request. Receiving or TooLarge while the body streams
    // in. Dispatched while parked for the event loop. Ready once a reply is delivered. Aborted
    // when stop() resumed it with nothing to send.
    enum class State { Fresh, Receiving, TooLarge, Dispatched, Ready, Aborted };

    MHD_Connection *connection = nullptr;
    // Key in Shared::suspended. Stays 0 until handOver assigns one from nextId, which starts at 1.
    quint64 id = 0;
    State state = State::Fresh;
    QByteArray method;
    QByteArray target;
    QByteArray body;
    // Bytes of an oversized body that were read and dropped, checked against discardCap.
    qint64 discarded = 0;
    ApiReply reply;
};

// How much of an oversized body is read and dropped so that the 413 reaches the client.
qint64 discardCap(qint64 maxBody)
{
    // With the default 1 MiB limit, up to 16 MiB is drained before the connection is given up.
    return 16 * maxBody;
}

ApiReply tooLargeReply()
{
    return ApiReply::failure(QStringLiteral("Request body too large"), 413);
}

// Opens and fstat's the file at send time and hands the descriptor to MHD, which streams it and
// closes it with the response. The length comes from this fstat, not from reply.fileSize.
MHD_Response *fileResponse(const ApiReply &reply, int *status)
{
    const int fd = ::open(QFile::encodeName(reply.filePath).constData(), O_RDONLY | O_CLOEXEC);
    struct stat st{};
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode))
        return MHD_create_response_from_fd64(static_cast<uint64_t>(st.st_size), fd);
    if (fd >= 0)
        ::close(fd);
    // The file went away between the status read and the open.
    *status = 404;
    // Static storage is needed because MHD_RESPMEM_PERSISTENT keeps the pointer without copying.
    static const char kNotFound[] = "File not found";
    MHD_Response *r = MHD_create_response_from_buffer(sizeof kNotFound - 1, const_cast<char *>(kNotFound),
                                                      MHD_RESPMEM_PERSISTENT);
    MHD_add_response_header(r, MHD_HTTP_HEADER_CONTENT_TYPE, "text/plain; charset=utf-8");
    return r;
}

MHD_Result queueReply(MHD_Connection *connection, const ApiReply &reply)
{
    int status = reply.status;
    MHD_Response *response = nullptr;
    // A 304 marks emptyBody, so it takes the buffer branch and no file is opened for it even
    // though filePath is set.
    if (!reply.filePath.isEmpty() && !reply.emptyBody) {
        response = fileResponse(reply, &status);
        // status differs only when fileResponse fell back to its 404. That reply is queued without
        // the original content type or headers such as ETag.
        if (status != reply.status) {
            const MHD_Result ret = MHD_queue_response(connection, static_cast<unsigned>(status), response);
            MHD_destroy_response(response);
            return ret;
        }
    } else {
        const QByteArray &body = reply.emptyBody ? QByteArray() : reply.body;
        // MUST_COPY gives MHD its own copy of the bytes, independent of the ApiReply's lifetime.
        response = MHD_create_response_from_buffer(static_cast<size_t>(body.size()), const_cast<char *>(body.constData()),
                                                   MHD_RESPMEM_MUST_COPY);
    }
    if (!response)
        return MHD_NO;
    // Bodyless replies get no content type.
    if (!reply.emptyBody && !reply.contentType.isEmpty())
        MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.constData());
    for (const auto &[name, value] : reply.headers)
        MHD_add_response_header(response, name.constData(), value.constData());
    const MHD_Result ret = MHD_queue_response(connection, static_cast<unsigned>(status), response);
    // MHD_queue_response keeps its own reference, so dropping ours at once does not cancel the
    // send.
    MHD_destroy_response(response);
    return ret;
}

// MHD calls this once per request header, in order. A null value is stored as an empty one.
MHD_Result collectHeader(void *cls, MHD_ValueKind, const char *key, const char *value)
{
    auto *headers = static_cast<QList<QPair<QByteArray, QByteArray>> *>(cls);
    headers->append({QByteArray(key), QByteArray(value ? value : "")});
    return MHD_YES;
}

} // namespace

// State shared by the event loop and the daemon thread. Only the connections that wait for a reply
// (suspended) are registered; the mutex guards that registry and the stopping flag.
struct HttpServer::Shared
{
    HttpServer *owner = nullptr;
    Limits limits;
    MHD_Daemon *daemon = nullptr;
    std::mutex mutex;
    // Only Dispatched requests are registered. An id absent here was already taken by deliver or
    // stop, which is how late or aborted replies are recognised.
    std::unordered_map<quint64, PendingRequest *> suspended;
    quint64 nextId = 1;
    bool stopping = false;
    // Requests waiting for the next drainInbox. drainPosted is true while a queued drain call is
    // still outstanding.
    std::vector<std::pair<quint64, HttpRequest>> inbox;
    bool drainPosted = false;

    // Daemon thread: the request is complete; park it and hand it to the event loop.
    MHD_Result handOver(PendingRequest *request)
    {
        // The copy is built before the lock is taken. The body is moved out, since the parked
        // request no longer needs it.
        HttpRequest copy;
        copy.method = request->method;
        copy.target = request->target;
        copy.body = std::move(request->body);
        MHD_get_connection_values(request->connection, MHD_HEADER_KIND, &collectHeader, &copy.headers);
        quint64 id = 0;
        {
            std::lock_guard lock(mutex);
            // Once stopping, nothing is parked. MHD_NO makes MHD close the connection.
            if (stopping)
                return MHD_NO;
            id = nextId++;
            request->id = id;
            request->state = PendingRequest::State::Dispatched;
            suspended.emplace(id, request);
            // Suspension, registration and inbox entry all happen under one lock, so stop() and
            // deliver() never see an id whose connection is not yet suspended.
            MHD_suspend_connection(request->connection);
            inbox.emplace_back(id, std::move(copy));
            // One wake-up of the event loop carries every request that arrives before it runs.
            if (drainPosted)
                return MHD_YES;
            drainPosted = true;
        }
        HttpServer *target = owner;
        // The queued call runs drainInbox on the HttpServer's thread rather than the daemon
        // thread.
        QMetaObject::invokeMethod(target, [target] { target->drainInbox(); }, Qt::QueuedConnection);
        return MHD_YES;
    }

    // Event loop: the reply is decided. Dropped when the connection was closed meanwhile.
    void deliver(quint64 id, ApiReply reply)
    {
        std::lock_guard lock(mutex);
        // An unknown id means stop() already aborted the request, so the reply is dropped.
        const auto it = suspended.find(id);
        if (it == suspended.end())
            return;
        PendingRequest *request = it->second;
        suspended.erase(it);
        request->reply = std::move(reply);
        request->state = PendingRequest::State::Ready;
        // After the resume, MHD calls onAccess again, which finds Ready and queues the reply.
        MHD_resume_connection(request->connection);
    }

    [[nodiscard]] bool isWaiting(quint64 id)
    {
        std::lock_guard lock(mutex);
        return suspended.count(id) != 0;
    }

    // Registered as the URI log callback, so the per-request context exists as soon as the request
    // line is read. onAccess creates one only if none is there.
    static void *onUri(void *, const char *uri, MHD_Connection *connection)
    {
        auto *request = new PendingRequest;
        request->connection = connection;
        request->target = QByteArray(uri);
        return request;
    }

    // Returning the full length tells MHD to leave the URI unescaped, so target keeps its
    // percent-encoding for the handlers to decode.
    static size_t keepEscaped(void *, MHD_Connection *, char *text) { return std::strlen(text); }

    // Frees the request however the connection ended.
    static void onCompleted(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode)
    {
        delete static_cast<PendingRequest *>(*context);
        *context = nullptr;
    }

    static MHD_Result onAccess(void *cls, MHD_Connection *connection, const char *url, const char *method,
                               const char *, const char *uploadData, size_t *uploadSize, void **context)
    {
        auto *shared = static_cast<Shared *>(cls);
        auto *request = static_cast<PendingRequest *>(*context);
        if (!request) {
            request = static_cast<PendingRequest *>(onUri(nullptr, url, connection));
            *context = request;
        }
        using State = PendingRequest::State;
        const qint64 maxBody = shared->limits.maxBodyBytes;
        switch (request->state) {
        case State::Fresh: {
            request->state = State::Receiving;
            request->method = QByteArray(method);
            // A declared Content-Length is judged before any body byte arrives. A body without
            // one, such as a chunked body, is judged chunk by chunk below.
            const char *length = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
            if (length) {
                bool ok = false;
                const qint64 declared = QByteArray(length).trimmed().toLongLong(&ok);
                // An unparsable length counts as too large.
                if (!ok || declared > maxBody) {
                    // A client waiting for "100 Continue", or one announcing far too much, is
                    // refused before it sends anything; MHD closes the connection after the reply.
                    const char *expect = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_EXPECT);
                    // Refused at once when the length is unreadable, the client sent Expect, or
                    // the length is over 16 times the limit. With a 1 MiB limit, 2 MiB without
                    // Expect is drained, while 20 MiB is refused.
                    if (!ok || expect || declared > discardCap(maxBody))
                        return queueReply(connection, tooLargeReply());
                    // Otherwise let the body drain unkept: closing on unread data resets the
                    // connection, and the client would lose the reply.
                    request->state = State::TooLarge;
                    return MHD_YES;
                }
                // declared is at most maxBody here, so the reservation is bounded by the limit.
                request->body.reserve(declared);
            }
            return MHD_YES;
        }
        case State::Receiving:
        case State::TooLarge:
            // MHD calls with data until the body ends, then once more with a zero size. That last
            // call decides between 413 and handover.
            if (*uploadSize > 0) {
                const qint64 n = static_cast<qint64>(*uploadSize);
                // For example, with a 1 MiB limit, 900 KiB held and a 200 KiB chunk arriving, the
                // kept body is dropped and the request switches to counting.
                if (request->state == State::Receiving && request->body.size() + n > maxBody) {
                    request->state = State::TooLarge;
                    request->body = QByteArray();
                }
                if (request->state == State::Receiving) {
                    request->body.append(uploadData, n);
                } else {
                    // A chunked body that outgrew the limit: count it without keeping it, and give
                    // up on a client that keeps sending far beyond.
                    request->discarded += n;
                    if (request->discarded > discardCap(maxBody))
                        return MHD_NO;
                }
                *uploadSize = 0;
                return MHD_YES;
            }
            if (request->state == State::TooLarge)
                return queueReply(connection, tooLargeReply());
            return shared->handOver(request);
        case State::Dispatched:
            // While parked there is nothing to do.
            return MHD_YES;
        case State::Ready:
            return queueReply(connection, request->reply);
        case State::Aborted:
            // Aborted by stop(): MHD_NO closes the connection without a reply.
            return MHD_NO;
        }
        return MHD_NO;
    }
};

HttpServer::HttpServer(Handler handler, Limits limits, QObject *parent)
    : QObject(parent), m_handler(std::move(handler)), m_limits(limits), m_shared(std::make_shared<Shared>())
{
    // owner is the target of the queued drainInbox call.
    m_shared->owner = this;
    m_shared->limits = m_limits;
}

HttpServer::~HttpServer()
{
    stop();
}

bool HttpServer::isRunning() const
{
    return m_shared->daemon != nullptr;
}

int HttpServer::start()
{
    // Starting again first tears down a running daemon, so the port may change.
    stop();
    {
        std::lock_guard lock(m_shared->mutex);
        // stop() left the flag set, and clearing it lets handOver park requests again.
        m_shared->stopping = false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which is read back from the daemon below.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // errno is cleared first, so a failure that sets none reports "unknown error" rather than a
    // stale code.
    errno = 0;
    MHD_Daemon *daemon = MHD_start_daemon(
        MHD_USE_AUTO_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME, 0, nullptr, nullptr, &Shared::onAccess, m_shared.get(),
        MHD_OPTION_SOCK_ADDR, reinterpret_cast<const sockaddr *>(&address),
        MHD_OPTION_CONNECTION_TIMEOUT, m_limits.connectionTimeoutSeconds,
        MHD_OPTION_CONNECTION_LIMIT, m_limits.connectionLimit,
        MHD_OPTION_URI_LOG_CALLBACK, &Shared::onUri, nullptr,
        MHD_OPTION_NOTIFY_COMPLETED, &Shared::onCompleted, nullptr,
        MHD_OPTION_UNESCAPE_CALLBACK, &Shared::keepEscaped, nullptr,
        MHD_OPTION_END);
    if (!daemon) {
        const int err = errno;
        throw AppException(QStringLiteral("could not listen on 127.0.0.1 (%1)")
                               .arg(err ? QString::fromLocal8Bit(std::strerror(err)) : QStringLiteral("unknown error")));
    }
    const MHD_DaemonInfo *info = MHD_get_daemon_info(daemon, MHD_DAEMON_INFO_BIND_PORT);
    m_shared->daemon = daemon;
    // The port is 0 if the daemon could not report it.
    m_port = info ? info->port : 0;
    return m_port;
}

void HttpServer::stop()
{
    MHD_Daemon *daemon = m_shared->daemon;
    if (!daemon)
        return;
    {
        // MHD must not be stopped with suspended connections: wake them all with nothing to send,
        // and let none be parked from now on.
        std::lock_guard lock(m_shared->mutex);
        m_shared->stopping = true;
        for (auto &[id, request] : m_shared->suspended) {
            request->state = PendingRequest::State::Aborted;
            MHD_resume_connection(request->connection);
        }
        m_shared->suspended.clear();
        // Queued requests are dropped too, so a drainInbox call already posted finds an empty
        // inbox.
        m_shared->inbox.clear();
        m_shared->drainPosted = false;
    }
    // Waits for MHD's thread to finish and closes every connection, which runs onCompleted for
    // each request.
    MHD_stop_daemon(daemon);
    m_shared->daemon = nullptr;
    m_port = 0;
}

void HttpServer::drainInbox()
{
    // The inbox is swapped out under the lock and dispatched outside it, so the daemon thread can
    // keep parking requests meanwhile. Clearing drainPosted lets the next arrival post a fresh
    // drain.
    std::vector<std::pair<quint64, HttpRequest>> batch;
    {
        std::lock_guard lock(m_shared->mutex);
        batch.swap(m_shared->inbox);
        m_shared->drainPosted = false;
    }
    for (auto &[id, request] : batch)
        dispatch(id, std::move(request));
}

QCoro::Task<void> HttpServer::dispatch(quint64 id, HttpRequest request)
{
    // This local reference keeps Shared alive across the await, so deliver() stays valid even if
    // this HttpServer is destroyed while the handler runs.
    std::shared_ptr<Shared> shared = m_shared;
    // Requests that stop() already aborted are skipped without calling the handler.
    if (!shared->isWaiting(id))
        co_return;
    // The handler is copied so the awaited call does not depend on this object's member.
    Handler handler = m_handler;
    ApiReply reply;
    try {
        reply = co_await handler(std::move(request));
    } catch (...) {
        reply = ApiReply::failure(currentErrorText(), 500);
    }
    shared->deliver(id, std::move(reply));
}

} // namespace velmora
