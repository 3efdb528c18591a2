/*
 * Sends one image to Google Vision text detection and returns the recognised text. recognizeText
 * checks that a key is set, prepares the JPEG on a worker thread with VisionImagePreparer, then
 * sendRequest posts it and waits for the reply on the caller's event loop. recognizeText turns
 * every failure into one AppException carrying the errorReadingText prefix. Error texts built from
 * URLs or reply bodies pass through redactKey first.
 */
#include "features/photo_filter/import/data/ocr/vision_text_recognizer.h"

#include "core/error/exceptions.h"
#include "core/settings/build_settings.h"
#include "features/photo_filter/import/data/ocr/vision_image_preparer.h"
#include "features/photo_filter/import/data/readers/import_texts.h"
#include "core/async/run_on_worker.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrlQuery>

#include <memory>

namespace velmora {

namespace {

// The key travels in the query string, so any text we build from a URL or a reply could hold it.
QString redactKey(QString text, const QString &key)
{
    // Skipped when the key is empty; both the raw and the percent-encoded forms are replaced,
    // since a URL may carry either.
    if (!key.isEmpty()) {
        text.replace(key, QStringLiteral("<redacted>"));
        text.replace(QString::fromUtf8(QUrl::toPercentEncoding(key)), QStringLiteral("<redacted>"));
    }
    // Catches any key= parameter value whatever the key is, so "...?key=abc&x=1" becomes
    // "...?key=<redacted>&x=1".
    static const QRegularExpression keyParam(QStringLiteral("([?&]key=)[^&\\s\"']*"));
    text.replace(keyParam, QStringLiteral("\\1<redacted>"));
    return text;
}

// One request with a single TEXT_DETECTION feature limited to one result; the JPEG travels
// base64-encoded inside the JSON.
QByteArray requestBody(const QByteArray &jpeg)
{
    const QJsonObject feature{{QStringLiteral("type"), QStringLiteral("TEXT_DETECTION")},
                              {QStringLiteral("maxResults"), 1}};
    const QJsonObject request{
        {QStringLiteral("image"), QJsonObject{{QStringLiteral("content"), QString::fromLatin1(jpeg.toBase64())}}},
        {QStringLiteral("features"), QJsonArray{feature}}};
    const QJsonObject body{{QStringLiteral("requests"), QJsonArray{request}}};
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QString recognisedText(const QByteArray &replyBody)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(replyBody, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw AppException(QStringLiteral("Google Vision API reply is not valid JSON: ") + parseError.errorString());
    const QJsonArray responses = doc.object().value(QStringLiteral("responses")).toArray();
    // Anything but an object holding a non-empty responses array whose first entry is an object
    // counts as a malformed reply.
    if (!doc.isObject() || responses.isEmpty() || !responses.first().isObject())
        throw AppException(QStringLiteral("Google Vision API reply has no responses"));
    const QJsonValue annotations = responses.first().toObject().value(QStringLiteral("textAnnotations"));
    // Missing or empty textAnnotations means no text was found, which is an empty result rather
    // than an error; otherwise the first annotation's description is returned.
    if (!annotations.isArray() || annotations.toArray().isEmpty())
        return {};
    return annotations.toArray().first().toObject().value(QStringLiteral("description")).toString();
}

} // namespace

QCoro::Task<QString> VisionTextRecognizer::recognizeText(QString imagePath)
{
    try {
        // Checked before the image is prepared, so a missing key fails without reading or encoding
        // the file.
        if (BuildSettings::visionApiKey().trimmed().isEmpty())
            throw AppException(ImportTexts::ocrNotConfigured());
        // Named steps: GCC 12 mishandles temporaries inside co_await expressions.
        QCoro::Task<QByteArray> prepare =
            runOnWorker([imagePath] { return VisionImagePreparer::prepareFile(imagePath); });
        QByteArray jpeg = co_await std::move(prepare);
        QString text = co_await sendRequest(std::move(jpeg));
        co_return text;
    } catch (...) {
        throw AppException(ImportTexts::errorReadingText() + u' ' + currentErrorText());
    }
}

QCoro::Task<QString> VisionTextRecognizer::sendRequest(QByteArray jpeg)
{
    // Read at each call so that a changed setting applies without a restart.
    const QString key = BuildSettings::visionApiKey().trimmed();
    QString endpoint = BuildSettings::visionEndpoint().trimmed();
    while (endpoint.endsWith(u'/'))
        endpoint.chop(1);
    QUrl url(endpoint + QStringLiteral("/v1/images:annotate"));
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw AppException(QStringLiteral("The Google Vision API endpoint is not a valid address"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("key"), key);
    url.setQuery(query);

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setTransferTimeout(kTransferTimeoutMs);

    // The coroutine resumes inside the reply's finished() signal, so it must not be deleted here.
    const auto deleteLater = [](QNetworkReply *r) { r->deleteLater(); };
    const std::unique_ptr<QNetworkReply, decltype(deleteLater)> reply(m_network.post(request, requestBody(jpeg)),
                                                                      deleteLater);
    // Releases this coroutine's image bytes once the request body has been built, before the
    // possibly long wait.
    jpeg.clear();
    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    // The HTTP status is checked before error() so a non-200 reply reports the service's own body;
    // a reply with no status falls through to the transport check.
    if (status.isValid() && status.toInt() != 200) {
        throw AppException(redactKey(QStringLiteral("Google Vision API error: %1 - %2")
                                         .arg(status.toInt())
                                         .arg(QString::fromUtf8(body)),
                                     key));
    }
    // Refused, unreachable, timed out, TLS failure, or a 200 reply cut off mid-body.
    if (reply->error() != QNetworkReply::NoError)
        throw AppException(redactKey(reply->errorString(), key));
    co_return recognisedText(body);
}

} // namespace velmora
