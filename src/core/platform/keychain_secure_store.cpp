/*
 * Implements the secure store over QtKeychain jobs. Each read, write or removal first checks
 * availability, builds a job for the service and key, awaits the job's finished signal, then maps
 * the job's error to a result or an AppException. Each job is owned by a unique_ptr whose deleter
 * calls deleteLater, so the job is freed later on the event loop rather than inside the coroutine
 * that awaited it.
 */
#include "core/platform/keychain_secure_store.h"

#include "core/error/exceptions.h"

#include <QCoro/QCoroSignal>
#include <QtGlobal>
#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#endif

#include <qt6keychain/keychain.h>

#include <memory>

namespace velmora {

namespace {

struct JobDeleter {
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    // Auto-delete is off because the unique_ptr owns the job; the error is read after finished,
    // and a job that had deleted itself could not be read.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and resumes when it reports back. The listener is attached before start() so that
// a job finishing early is not missed.
QCoro::Task<void> run(QKeychain::Job *job)
{
    auto finished = qCoro(job, &QKeychain::Job::finished);
    job->start();
    co_await std::move(finished);
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{
}

void KeychainSecureStore::ensureAvailable() const
{
#if defined(Q_OS_LINUX)
    if (!QDBusConnection::sessionBus().isConnected())
        throw AppException(QStringLiteral("Secure credential store unavailable: no D-Bus session bus"));
#endif
}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    ensureAvailable();
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(job.get());
    // A missing entry is an empty result, not an error.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw AppException(QStringLiteral("Secure credential store read of %1 failed: %2").arg(key, job->errorString()));
    co_return job->textData();
}

QCoro::Task<void> KeychainSecureStore::write(QString key, QString value)
{
    ensureAvailable();
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(job.get());
    if (job->error() != QKeychain::NoError)
        throw AppException(QStringLiteral("Secure credential store write of %1 failed: %2").arg(key, job->errorString()));
}

QCoro::Task<void> KeychainSecureStore::remove(QString key)
{
    ensureAvailable();
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(job.get());
    // Removing what is not there leaves the store as the caller wants it.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw AppException(QStringLiteral("Secure credential store removal of %1 failed: %2").arg(key, job->errorString()));
}

} // namespace velmora
