#include "core/utils/rsa_key_generator.h"
#include "core/utils/rsa_utils.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;

namespace {

QStringList g_messages;

void captureMessages(QtMsgType, const QMessageLogContext &, const QString &msg) { g_messages.append(msg); }

// The body of a PEM file as one base64 line.
QString pemBody(const QString &pem)
{
    QStringList lines = pem.trimmed().split(QLatin1Char('\n'));
    return lines.mid(1, lines.size() - 2).join(QString());
}

} // namespace

// Keys and signatures come from the openssl command-line tool, so the checks run against an
// independent implementation of the scheme.
class TestRsaUtils : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_spki, m_pkcs1, m_privateA, m_spkiB, m_ecSpki;
    RsaKeyPair m_generated;
    const QByteArray m_body = QStringLiteral(u"{\"path\":\"/Users/an/Ảnh cưới\",\"page\":1}").toUtf8();

    QByteArray openssl(const QStringList &args)
    {
        QProcess p;
        p.setWorkingDirectory(m_dir.path());
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            qFatal("openssl %s failed: %s", qPrintable(args.join(' ')), p.readAllStandardError().constData());
        return p.readAllStandardOutput();
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    void write(const QString &name, const QByteArray &data)
    {
        QFile f(path(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    QString read(const QString &name)
    {
        QFile f(path(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Base64 signature of data, made with `openssl dgst -<digest> -sign`.
    QString sign(const QString &keyFile, const QByteArray &data, const QString &digest = QStringLiteral("sha256"))
    {
        write(QStringLiteral("msg.bin"), data);
        openssl({QStringLiteral("dgst"), QLatin1Char('-') + digest, QStringLiteral("-sign"), path(keyFile),
                 QStringLiteral("-out"), path(QStringLiteral("sig.bin")), path(QStringLiteral("msg.bin"))});
        QFile f(path(QStringLiteral("sig.bin")));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll().toBase64());
    }
    // Signature over a DigestInfo whose algorithm identifier has no NULL parameters.
    QString signWithoutNullParams(const QString &keyFile, const QByteArray &data)
    {
        write(QStringLiteral("di.bin"), QByteArray::fromHex("302f300b06096086480165030402010420")
                                             + QCryptographicHash::hash(data, QCryptographicHash::Sha256));
        openssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-inkey"), path(keyFile),
                 QStringLiteral("-in"), path(QStringLiteral("di.bin")), QStringLiteral("-out"),
                 path(QStringLiteral("sig.bin"))});
        QFile f(path(QStringLiteral("sig.bin")));
        f.open(QIODevice::ReadOnly);
        return QString::fromLatin1(f.readAll().toBase64());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        openssl({"genrsa", "-out", path("a.pem"), "2048"});
        openssl({"genrsa", "-out", path("b.pem"), "2048"});
        openssl({"rsa", "-in", path("a.pem"), "-pubout", "-out", path("a_spki.pem")});
        openssl({"rsa", "-in", path("a.pem"), "-RSAPublicKey_out", "-out", path("a_pkcs1.pem")});
        openssl({"rsa", "-in", path("b.pem"), "-pubout", "-out", path("b_spki.pem")});
        openssl({"ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", path("ec.pem")});
        openssl({"ec", "-in", path("ec.pem"), "-pubout", "-out", path("ec_spki.pem")});
        m_spki = read("a_spki.pem");
        m_pkcs1 = read("a_pkcs1.pem");
        m_privateA = read("a.pem");
        m_spkiB = read("b_spki.pem");
        m_ecSpki = read("ec_spki.pem");
        QVERIFY(m_spki.startsWith("-----BEGIN PUBLIC KEY-----"));
        QVERIFY(m_pkcs1.startsWith("-----BEGIN RSA PUBLIC KEY-----"));
        m_generated = RsaKeyGenerator::generate();
        write("gen_private.pem", m_generated.privateKeyPem.toLatin1());
        write("gen_public.pem", m_generated.publicKeyPem.toLatin1());
    }

    void verify_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("expected");
        QTest::addColumn<bool>("printsError");

        const QString sig = sign("a.pem", m_body);
        QString crlf = m_spki;
        crlf.replace("\n", "\r\n");
        QString bareMultiLine = m_spki.trimmed();
        bareMultiLine = bareMultiLine.split('\n').mid(1, bareMultiLine.count('\n') - 1).join('\n');
        QTest::newRow("SPKI PEM") << m_spki << m_body << sig << true << false;
        QTest::newRow("SPKI PEM, CRLF, padded") << "\n  " + crlf + "  \n" << m_body << sig << true << false;
        QTest::newRow("bare base64 SPKI") << pemBody(m_spki) << m_body << sig << true << false;
        QTest::newRow("bare base64 SPKI, multi-line") << bareMultiLine << m_body << sig << true << false;
        QTest::newRow("PKCS#1 PEM") << m_pkcs1 << m_body << sig << true << false;
        QTest::newRow("DigestInfo without NULL parameters")
            << m_spki << m_body << signWithoutNullParams("a.pem", m_body) << true << false;
        QTest::newRow("empty body signed as zero bytes") << m_spki << QByteArray() << sign("a.pem", {}) << true << false;
        QTest::newRow("generated PKCS#1 key, own signature")
            << m_generated.publicKeyPem << m_body << sign("gen_private.pem", m_body) << true << false;

        QByteArray tampered = m_body;
        tampered[5] = tampered[5] ^ 1;
        QTest::newRow("one body byte changed") << m_spki << tampered << sig << false << false;
        QTest::newRow("same signature, empty body") << m_spki << QByteArray() << sig << false << false;
        QTest::newRow("SHA-512 signature") << m_spki << m_body << sign("a.pem", m_body, "sha512") << false << false;

        // Under another key the RSA output is noise, so the padding check already refuses it.
        QTest::newRow("wrong key") << m_spkiB << m_body << sig << false << true;
        QTest::newRow("generated key, service signature") << m_generated.publicKeyPem << m_body << sig << false << true;

        QTest::newRow("placeholder signature") << m_spki << m_body << "{{authToken}}" << false << true;
        QTest::newRow("empty signature") << m_spki << m_body << "" << false << true;
        QTest::newRow("signature with non-Latin-1 text") << m_spki << m_body << QStringLiteral(u"ẢAAA") << false << true;
        QTest::newRow("truncated signature")
            << m_spki << m_body << QString::fromLatin1(QByteArray::fromBase64(sig.toLatin1()).left(255).toBase64())
            << false << true;
        QTest::newRow("not a PKCS#1 v1.5 block")
            << m_spki << m_body << QString::fromLatin1(QByteArray(256, '\x01').toBase64()) << false << true;
        QTest::newRow("private key given as public (PKCS#8)") << m_privateA << m_body << sig << false << true;
        QTest::newRow("private key given as public (PKCS#1)")
            << m_generated.privateKeyPem << m_body << sig << false << true;
        QTest::newRow("garbage PEM") << "-----BEGIN PUBLIC KEY-----\nnot*base64\n-----END PUBLIC KEY-----" << m_body
                                     << sig << false << true;
        QTest::newRow("PEM without footer") << m_spki.left(m_spki.indexOf("-----END")) << m_body << sig << false << true;
        QTest::newRow("text before the armour") << "junk\n" + m_spki << m_body << sig << false << true;
        QTest::newRow("EC key") << m_ecSpki << m_body << sig << false << true;
        QTest::newRow("empty key") << "" << m_body << sig << false << true;
    }
    void verify()
    {
        QFETCH(QString, key);
        QFETCH(QByteArray, body);
        QFETCH(QString, signature);
        QFETCH(bool, expected);
        QFETCH(bool, printsError);
        g_messages.clear();
        const auto previous = qInstallMessageHandler(captureMessages);
        const bool result = RSAUtils::verifySignature(key, QString::fromUtf8(body), signature);
        qInstallMessageHandler(previous);
        QCOMPARE(result, expected);
        const bool printed = std::any_of(g_messages.cbegin(), g_messages.cend(),
                                         [](const QString &m) { return m.startsWith("RSA_VERIFY_ERROR: "); });
        QVERIFY2(printed == printsError, qPrintable(g_messages.join(" | ")));
    }

    void normalizePem_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("SPKI trimmed, kept") << "  -----BEGIN PUBLIC KEY-----\nAAA\n-----END PUBLIC KEY-----\n"
                                            << "-----BEGIN PUBLIC KEY-----\nAAA\n-----END PUBLIC KEY-----";
        QTest::newRow("PKCS#1 kept") << "-----BEGIN RSA PUBLIC KEY-----\nAAA\n-----END RSA PUBLIC KEY-----"
                                     << "-----BEGIN RSA PUBLIC KEY-----\nAAA\n-----END RSA PUBLIC KEY-----";
        QTest::newRow("bare wrapped") << " MIIBIj \n" << "-----BEGIN PUBLIC KEY-----\nMIIBIj\n-----END PUBLIC KEY-----";
        QTest::newRow("private key wrapped as if bare")
            << "-----BEGIN PRIVATE KEY-----\nAAA\n-----END PRIVATE KEY-----"
            << "-----BEGIN PUBLIC KEY-----\n-----BEGIN PRIVATE KEY-----\nAAA\n-----END PRIVATE KEY-----\n"
               "-----END PUBLIC KEY-----";
    }
    void normalizePem()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(RSAUtils::normalizePem(input), expected);
    }

    void logLines_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<QStringList>("expected");
        const QString hint = QStringLiteral(u"AUTH HINT: Extension Velmora cần public_key.pem trong app — restart app "
                                            u"sau update; không dùng key tự sinh.");
        QTest::newRow("SPKI authorized, sample cut at 50")
            << m_spki << "c2ln" << true
            << QStringList{"AUTH: Verifying signature... Length: 4, Authorized: true, keySource: bundled/Velmora-SPKI, "
                           "PublicKey sample: "
                           + m_spki.remove('\n').left(50)};
        QTest::newRow("SPKI refused: no hint")
            << "-----BEGIN PUBLIC KEY-----\nAB" << "" << false
            << QStringList{"AUTH: Verifying signature... Length: 0, Authorized: false, keySource: bundled/Velmora-SPKI, "
                           "PublicKey sample: -----BEGIN PUBLIC KEY-----AB"};
        QTest::newRow("generated key refused: hint")
            << "-----BEGIN RSA PUBLIC KEY-----\nAB\n" << "{{authToken}}" << false
            << QStringList{"AUTH: Verifying signature... Length: 13, Authorized: false, keySource: "
                           "auto-generated-PKCS1, PublicKey sample: -----BEGIN RSA PUBLIC KEY-----AB",
                           hint};
        QTest::newRow("generated key authorized: no hint")
            << "-----BEGIN RSA PUBLIC KEY-----" << "x" << true
            << QStringList{"AUTH: Verifying signature... Length: 1, Authorized: true, keySource: auto-generated-PKCS1, "
                           "PublicKey sample: -----BEGIN RSA PUBLIC KEY-----"};
        QTest::newRow("short bare key, CR kept")
            << "MIIB\r\nIjAN" << "%1" << false
            << QStringList{"AUTH: Verifying signature... Length: 2, Authorized: false, keySource: unknown-format, "
                           "PublicKey sample: MIIB\rIjAN"};
    }
    void logLines()
    {
        QFETCH(QString, key);
        QFETCH(QString, signature);
        QFETCH(bool, authorized);
        QFETCH(QStringList, expected);
        QCOMPARE(RSAUtils::signatureCheckLogLines(key, signature, authorized), expected);
    }

    void generatedPairIsPkcs1SingleLine()
    {
        static const QRegularExpression publicForm(
            QStringLiteral("^-----BEGIN RSA PUBLIC KEY-----\n[A-Za-z0-9+/=]+\n-----END RSA PUBLIC KEY-----$"));
        static const QRegularExpression privateForm(
            QStringLiteral("^-----BEGIN RSA PRIVATE KEY-----\n[A-Za-z0-9+/=]+\n-----END RSA PRIVATE KEY-----$"));
        QVERIFY(publicForm.match(m_generated.publicKeyPem).hasMatch());
        QVERIFY(privateForm.match(m_generated.privateKeyPem).hasMatch());
        const QString text = QString::fromLatin1(openssl({"rsa", "-in", path("gen_private.pem"), "-text", "-noout"}));
        QVERIFY(text.contains("Private-Key: (2048 bit"));
        QVERIFY(text.contains("publicExponent: 65537"));
        // The public half matches the private one.
        QCOMPARE(openssl({"rsa", "-RSAPublicKey_in", "-in", path("gen_public.pem"), "-pubout"}),
                 openssl({"rsa", "-in", path("gen_private.pem"), "-pubout"}));
        QVERIFY(RsaKeyGenerator::generate(1024).publicKeyPem != m_generated.publicKeyPem);
    }
};

QTEST_GUILESS_MAIN(TestRsaUtils)
#include "test_rsa_utils.moc"
