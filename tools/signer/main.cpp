// velmora-sign --key private.pem [--body-file FILE | --body TEXT]
// Prints the X-Signature header value for the body (empty body when neither is given).
#include "request_signer.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <exception>

namespace {

// Exit code 2 marks bad arguments, apart from 1 for read or signing failures.
int usage()
{
    std::fprintf(stderr, "usage: velmora-sign --key private.pem [--body-file FILE | --body TEXT]\n");
    return 2;
}

// On an open failure, prints the path and Qt's error text to stderr and leaves *out unchanged.
bool readFile(const QString &path, QByteArray *out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "velmora-sign: cannot read %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    *out = file.readAll();
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString keyPath;
    QByteArray body;
    bool haveBody = false;
    // Arguments are read as flag/value pairs; a flag with no value, an unknown flag, or a second
    // body option (for example --body a --body-file f) ends in usage. A repeated --key keeps the
    // last value.
    for (int i = 1; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if (i + 1 >= args.size())
            return usage();
        const QString value = args.at(++i);
        if (arg == QLatin1String("--key")) {
            keyPath = value;
        } else if (arg == QLatin1String("--body") && !haveBody) {
            body = value.toUtf8();
            haveBody = true;
        } else if (arg == QLatin1String("--body-file") && !haveBody) {
            if (!readFile(value, &body))
                return 1;
            haveBody = true;
        } else {
            return usage();
        }
    }
    // Empty when --key is missing or given an empty value; with no body option the empty body is
    // signed.
    if (keyPath.isEmpty())
        return usage();
    QByteArray pem;
    if (!readFile(keyPath, &pem))
        return 1;
    // Both the constructor and sign throw std::runtime_error, reported here with exit code 1.
    try {
        const velmora::RequestSigner signer(pem);
        std::printf("%s\n", signer.sign(body).constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "velmora-sign: %s\n", e.what());
        return 1;
    }
    return 0;
}
