#pragma once
#include "features/tunnel/data/local_api/api_reply.h"
#include "features/tunnel/data/local_api/local_api_context.h"

#include <QCoro/QCoroTask>

namespace velmora {

// The signed endpoints: listing, search, whitelist and create-folder. Each takes the decoded request
// body, catches its own errors (500 with the error text) and answers with the JSON envelope. The
// HTTP layer has already checked the signature and the method.
class LocalApiEndpoints
{
public:
    explicit LocalApiEndpoints(LocalApiContext &context) : m_context(context) {}

    QCoro::Task<ApiReply> listFiles(QString body);      // POST /api/v1/files
    QCoro::Task<ApiReply> search(QString body);         // POST /api/v1/search
    ApiReply addToWhitelist(const QString &body);       // POST /api/v1/whitelist
    ApiReply listWhitelist();                           // GET /api/v1/whitelist/list
    ApiReply deleteFromWhitelist(const QString &body);  // DELETE|POST /api/v1/whitelist/delete
    ApiReply clearWhitelist();                          // DELETE|POST /api/v1/whitelist/clear
    QCoro::Task<ApiReply> createFolder(QString body);   // POST /api/v1/create-folder

private:
    LocalApiContext &m_context;
};

} // namespace velmora
