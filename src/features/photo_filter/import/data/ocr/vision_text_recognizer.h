#pragma once
#include <QCoro/QCoroTask>
#include <QString>

class QNetworkAccessManager;

namespace velmora {

// Sends one prepared image to the Google Vision text detection endpoint and returns the text it
// recognised (empty when none). Endpoint and key are read from BuildSettings at each call; the key
// never appears in logs or error texts. Every error is raised as
// "<photoFilter.errorReadingText> <error text form>".
class VisionTextRecognizer
{
public:
    explicit VisionTextRecognizer(QNetworkAccessManager &network) : m_network(network) {}

    [[nodiscard]] QCoro::Task<QString> recognizeText(QString imagePath);

    // Longest wait without any transfer progress before the request is abandoned.
    static constexpr int kTransferTimeoutMs = 60'000;

private:
    QCoro::Task<QString> sendRequest(QByteArray jpeg);

    QNetworkAccessManager &m_network;
};

} // namespace velmora
